#pragma once

#include "QuorDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

/** The processor's dialogs as windows show them: its message boxes and questions, and the menus
    that only a window can open. Tests pass their own. */
class QuorWindowDialogs : public QuorDialogs
{
public:
    /** The chosen item id, 0 when dismissed. `target`, when given, is the component the menu drops
        from, as wide as it and in one column; otherwise the menu opens at the mouse. */
    void showMenu (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> chosen);
    /** The same, placed and sized as `options` say. */
    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> chosen);

    /** The framework's own boxes, one set for the whole process, so that its instances share
        the one-box rule. */
    static std::shared_ptr<QuorWindowDialogs> createForThisMachine();

    /** The menus of a processor's dialogs; for dialogs made without windows, the framework's own. */
    static QuorWindowDialogs& menusOf (QuorDialogs& dialogs);

protected:
    /** On the message thread, with a display: opens the menu, answered later through the callback. */
    virtual void openMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> chosen)    { chosen (0); }
};
