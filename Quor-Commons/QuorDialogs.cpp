#include "QuorDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class FrameworkDialogs final : public QuorDialogs
    {
    public:
        void showInformation (const juce::String& title, const juce::String& text) override
        {
            juce::MessageManager::callAsync ([title, text]
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, text);
            });
        }
    };
}

std::shared_ptr<QuorDialogs> QuorDialogs::createForThisMachine()
{
    return std::make_shared<FrameworkDialogs>();
}
