#include "QuorFirmwareUpdaterApplication.h"
#include "MainWindow.h"
#include "QfuLog.h"

QuorFirmwareUpdaterApplication::QuorFirmwareUpdaterApplication() = default;
QuorFirmwareUpdaterApplication::~QuorFirmwareUpdaterApplication() = default;

void QuorFirmwareUpdaterApplication::initialise (const juce::String&)
{
    const juce::String productName ("Tembrel");
    qfu_log_enable (productName);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), productName, MainComponent::Environment());
}

void QuorFirmwareUpdaterApplication::shutdown()
{
    // Nothing that happens while the window and the engine are taken down is logged.
    qfu_log ("shutdown");
    qfu_log_stop();
    mainWindow.reset();
}
