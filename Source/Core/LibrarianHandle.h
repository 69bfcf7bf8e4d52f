#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "CommandIds.h"
#include "InstrumentAnswerListener.h"
#include "SysexReader.h"

namespace juce { class Component; }

/** What the processor may ask of the open editor's librarian panel. The processor's library
    stays free of GUI code; the panel implements this. Everything here is for the message thread,
    except the instrument's answers, which the processor hands over on the thread that delivers MIDI
    while it holds the librarian for that call. */
class LibrarianHandle : public CommandIds,
                        public InstrumentAnswerListener
{
public:
    virtual ~LibrarianHandle() = default;

    virtual juce::Component& getLibrarianComponent() = 0;

    /** Marks the instrument unanswered and asks for its global settings. */
    virtual void connectToHardware() = 0;
    /** Marks the rows of the bank table and of the library table (-1 for none) as loaded. */
    virtual void setRowActive (int bankRow, int libraryRow) = 0;
    /** The bank table loads slot 0..15 into the editor. */
    virtual void loadHardwarePreset (int slot) = 0;
    /** A preset file was loaded into the editor. */
    virtual void presetFileLoaded (const juce::File& file) = 0;
    /** A preset was loaded: the editor's preset selector is rebuilt and reselected. */
    virtual void presetLoaded() = 0;
    /** The instrument sent the preset of one bank slot. */
    virtual void bankSlotArrived (int slot, const SysexReader& record) = 0;
    /** The instrument reported its current bank slot in its global settings. */
    virtual void currentSlotReported (int slot) = 0;
    /** Whether the bank table mirrors the instrument's bank. */
    virtual bool isBankSynced() const = 0;
    /** The user cancelled the transfer: nothing of it goes on, neither to the instrument nor to a dialog. */
    virtual void cancelTransfer() = 0;
    /** The stored input (true) or output (false) port is no longer listed: the instrument counts as gone. */
    virtual void instrumentPortMissing (bool isInput) = 0;
};
