#include "QuorDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class FrameworkDialogs final : public QuorDialogs
    {
    public:
        void showInformation (const juce::String& title, const juce::String& text) override
        {
            show (juce::MessageBoxIconType::InfoIcon, title, text);
        }

        void showWarning (const juce::String& title, const juce::String& text) override
        {
            show (juce::MessageBoxIconType::NoIcon, title, text);
        }

    private:
        static void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
        {
            juce::MessageManager::callAsync ([icon, title, text] { juce::AlertWindow::showMessageBoxAsync (icon, title, text); });
        }
    };
}

std::shared_ptr<QuorDialogs> QuorDialogs::createForThisMachine()
{
    return std::make_shared<FrameworkDialogs>();
}
