#pragma once

#include "QuorSettingsKeys.h"

/** The keys of the settings file: the base's, and the ones only this product reads and writes,
    each named once. The texts are those of settings files already on users' disks. */
struct TembrelSettingsKeys : QuorSettingsKeys
{
    static constexpr const char* hardwareIsConnected = "HardwareIsConnected";
    static constexpr const char* firmwareVersion = "FirmwareVersion";
    static constexpr const char* expandView = "expandView";
    static constexpr const char* preferencesShouldFade = "PreferencesShouldFade";
    static constexpr const char* searchSubfolders = "SearchSubfolders";
    /** "Editor", "Librarian" or "Setup": the page the editor shows when it opens. */
    static constexpr const char* currentPanel = "currentPanel";
    /** The bank table's rows edited since they were last sent, as an XML element of flags. */
    static constexpr const char* modifiedRows = "modifiedRows";
};
