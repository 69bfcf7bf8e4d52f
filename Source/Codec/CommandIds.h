#pragma once

#include "QuorCommandIds.h"

/** Every command id the product posts to its components, beside those of the base. Components
    that take commands derive from this to name them. */
struct CommandIds : QuorCommandIds
{
    /** To the Setup page: list the MIDI ports afresh. */
    static constexpr int refreshPortsCommand = 1;

    /** To the editor, from the overlays' button: retrieve the instrument's bank (the sync
        warning's "OK"), or make this instance the active one. */
    static constexpr int retrieveAllCommand = 101;
    static constexpr int makeActiveCommand = 102;

    /** To the librarian: hide the transfer overlay and reload the bank table. */
    static constexpr int transferEndedCommand = 201;
    /** To the librarian: the instrument answered. */
    static constexpr int hardwareAnsweredCommand = 202;
    /** To the librarian: a bank dump arrived that is not a whole, valid bank. */
    static constexpr int invalidBankDumpCommand = 203;
    /** To the librarian: a valid bank dump arrived. */
    static constexpr int bankDumpArrivedCommand = 204;
    /** To the librarian: show the out-of-sync notice. */
    static constexpr int warnAboutSyncCommand = 205;
    /** To the librarian: the global settings arrived. */
    static constexpr int globalDumpArrivedCommand = 206;
};
