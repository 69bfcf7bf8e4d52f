#include "QuorFirmwareUpdaterApplication.h"
#include "MainWindow.h"
#include "QfuLog.h"
#include "SingleInstanceLock.h"

QuorFirmwareUpdaterApplication::QuorFirmwareUpdaterApplication() = default;
QuorFirmwareUpdaterApplication::~QuorFirmwareUpdaterApplication() = default;

juce::File QuorFirmwareUpdaterApplication::getLockFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Quor Firmware Updater").getChildFile ("Tembrel Firmware Updater.lock");
}

void QuorFirmwareUpdaterApplication::initialise (const juce::String&)
{
    instanceLock = std::make_unique<SingleInstanceLock> (getLockFile());

    // Another start of the program by the same user: the running one keeps its window, this one ends unseen.
    if (! instanceLock->isHeld())
    {
        quit();
        return;
    }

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
    instanceLock.reset();
}
