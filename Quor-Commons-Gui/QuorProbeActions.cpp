#include "QuorProbeActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** The box runs no event loop of its own: on Linux the framework's loop misses a quit asked
        for from inside a nested loop until the next window event, so the program would linger. */
    class NativeProbeActions final : public QuorProbeActions
    {
    public:
        void showModalWarning (const juce::String& title, const juce::String& text) override
        {
            state->boxOpen = true;
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, {}, nullptr,
                                                    juce::ModalCallbackFunction::create ([s = state] (int)
                                                    {
                                                        s->boxOpen = false;
                                                        if (s->quitWanted)
                                                            juce::JUCEApplicationBase::quit();
                                                    }));
        }

        void quit() override
        {
            state->quitWanted = true;
            if (! state->boxOpen)
                juce::JUCEApplicationBase::quit();
        }

    private:
        // Shared with the box's callback, which may come after the editor that owns this has gone.
        struct State { bool boxOpen = false, quitWanted = false; };
        std::shared_ptr<State> state = std::make_shared<State>();
    };
}

std::unique_ptr<QuorProbeActions> QuorProbeActions::createForThisMachine()
{
    return std::make_unique<NativeProbeActions>();
}
