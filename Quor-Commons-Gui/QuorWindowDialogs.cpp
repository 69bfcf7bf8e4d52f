/*
 * Opens message boxes, file choosers, text prompts and menus through JUCE, asynchronously: the
 * opening call returns while the box is still up, and the answer comes later through a callback.
 * Both showMenu() forms end in the one that checks canAsk(), which alone reaches openMenu().
 * createForThisMachine() hands every holder the same set, and menusOf() falls back on that set
 * when the dialogs it is given cannot open menus.
 */
#include "QuorWindowDialogs.h"

#include <mutex>

void QuorWindowDialogs::showMenu (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> chosen)
{
    auto options = juce::PopupMenu::Options();

    // A target 120 wide and 24 high gives a menu at least 120 wide, with standard items 24 high.
    if (target != nullptr)
        options = options.withTargetComponent (target).withMinimumWidth (target->getWidth())
                         .withMaximumNumColumns (1).withStandardItemHeight (target->getHeight());

    showMenu (menu, options, std::move (chosen));
}

void QuorWindowDialogs::showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> chosen)
{
    // The refusal is answered before showMenu() returns, so a caller must be ready for its
    // callback to run inside the call.
    if (! canAsk())
        return chosen (0);

    openMenu (menu, options, std::move (chosen));
}

//==============================================================================
namespace
{
    // The callbacks are captured by value, because the opening method has returned by the time the
    // user answers.
    class FrameworkDialogs final : public QuorWindowDialogs
    {
    protected:
        bool hasDisplay() override
        {
            // JUCE gives a null primary display when the machine has none, as in a session without
            // a screen.
            return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        }

        void openMessageBox (Kind kind, const juce::String& title, const juce::String& text, std::function<void()> closed) override
        {
            auto icon = kind == Kind::information ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::NoIcon;
            // The result is dropped: closed() runs whichever way the box goes away.
            juce::AlertWindow::showMessageBoxAsync (icon, title, text, {}, nullptr,
                                                    juce::ModalCallbackFunction::create ([closed] (int) { closed(); }));
        }

        void openFileChooser (const FileRequest& request, std::function<void (const juce::File&)> chosen) override
        {
            // Shared so that the callback's copy keeps the chooser alive after this method
            // returns; a local chooser would be destroyed while its window was still open.
            auto chooser = std::make_shared<juce::FileChooser> (request.title, request.start, request.filter, true);
            auto flags = request.mode == FileMode::saveFile ? juce::FileBrowserComponent::saveMode
                       : request.mode == FileMode::chooseFolder ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                                                                : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

            chooser->launchAsync (flags, [chooser, chosen] (const juce::FileChooser& done)
            {
                // The chooser outlives its own callback: it goes on a later turn of the message loop.
                juce::MessageManager::callAsync ([chooser] {});
                // A cancelled chooser gives an empty juce::File, so chosen() runs in that case
                // too.
                chosen (done.getResult());
            });
        }

        void openConfirmBox (const juce::String& title, const juce::String& text, std::function<void (bool)> answered) override
        {
            // Cancel comes back as 0 and OK as 1.
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, "OK", "Cancel", nullptr,
                                                juce::ModalCallbackFunction::create ([answered] (int result) { answered (result != 0); }));
        }

        void openTextBox (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                          PromptPlace place, std::function<void (std::optional<juce::String>)> answered) override
        {
            // Nothing here deletes the box: the last argument of enterModalState() hands that to
            // the framework.
            auto* box = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, nullptr);

            // The prompt goes either in a text block here or in the editor's label below, so it is
            // not shown twice.
            if (place == PromptPlace::aboveEditor)
                box->addTextBlock (prompt);

            box->addTextEditor ("text", initialText, place == PromptPlace::editorLabel ? prompt : juce::String(), false);
            // 0 is also what a dismissed box returns, so only the OK button's 1 counts as an
            // answer.
            box->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
            box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

            // The buttons are children of the box only once they have been added, so the styling
            // has to follow addButton().
            for (auto* child : box->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    styleTextBoxButton (*button);

            // The box is deleted by the framework after this callback has run.
            box->enterModalState (true, juce::ModalCallbackFunction::create ([box, answered] (int result)
            {
                // An empty text confirmed with OK arrives as an empty string, whereas cancelling
                // arrives as nullopt; callers can tell the two apart.
                answered (result == 1 ? std::optional<juce::String> (box->getTextEditorContents ("text")) : std::nullopt);
            }), true);
        }

        void openMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> chosen) override
        {
            // showMenuAsync() is not const, so a copy of the caller's menu is shown.
            juce::PopupMenu shown (menu);
            shown.showMenuAsync (options, [chosen] (int result) { chosen (result); });
        }

        static void styleTextBoxButton (juce::TextButton& button)
        {
            // JUCE draws connected edges without rounded corners; connecting all four makes a
            // plain rectangle.
            button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                      | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
            button.setSize (70, 20);
            button.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
            button.setColour (juce::TextButton::buttonColourId,
                              button.getButtonText() == "Cancel" ? juce::Colours::lightgrey : juce::Colours::grey);
        }
    };
}

std::shared_ptr<QuorWindowDialogs> QuorWindowDialogs::createForThisMachine()
{
    static std::mutex creation;
    // Weak, so that this variable does not keep the dialogs alive: they go with their last holder,
    // and the next call makes new ones.
    static std::weak_ptr<QuorWindowDialogs> shared;

    // Covers both the look-up and the creation; otherwise two threads could each find nothing and
    // make a set of their own.
    const std::lock_guard<std::mutex> lock (creation);
    auto dialogs = shared.lock();

    if (dialogs == nullptr)
    {
        dialogs = std::make_shared<FrameworkDialogs>();
        shared = dialogs;
    }

    return dialogs;
}

QuorWindowDialogs& QuorWindowDialogs::menusOf (QuorDialogs& dialogs)
{
    if (auto* windowDialogs = dynamic_cast<QuorWindowDialogs*> (&dialogs))
        return *windowDialogs;

    // This static holds a strong reference, so from the first fallback on the shared set lives
    // until the process ends and the returned reference stays valid.
    static const auto framework = createForThisMachine();
    return *framework;
}
