/*
 * Shows the probe's warning in a native box and ends the application on request.
 */
#include "QuorProbeActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class NativeProbeActions final : public QuorProbeActions
    {
    public:
        void showModalWarning (const juce::String& title, const juce::String& text) override
        {
           #if JUCE_MODAL_LOOPS_PERMITTED
            // Returns only after the box is dismissed, so a quit() that follows waits for the
            // user.
            juce::NativeMessageBox::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, text);
           #else
            juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
           #endif
        }

        void quit() override
        {
            // Asks the message loop to stop and returns; the caller's code still runs on.
            juce::JUCEApplicationBase::quit();
        }
    };
}

std::unique_ptr<QuorProbeActions> QuorProbeActions::createForThisMachine()
{
    return std::make_unique<NativeProbeActions>();
}
