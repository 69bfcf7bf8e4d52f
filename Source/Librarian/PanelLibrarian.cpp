#include "PanelLibrarian.h"

#include "ArtworkData.h"
#include "CategoriesEditor.h"
#include "HardwareBank.h"
#include "NewFolderDialog.h"
#include "PanelShare.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "Presetsbrowser.h"
#include "ProgressWindow.h"

#define QUOR_LIBRARIAN_IMAGE(member, artwork) \
    const char* PanelLibrarian::member = ArtworkData::artwork; \
    const int PanelLibrarian::member##Size = ArtworkData::artwork##Size;

QUOR_LIBRARIAN_IMAGE (pushbutton_rectangle_off_png, pushbutton_rectangle_off_png)
QUOR_LIBRARIAN_IMAGE (pushbutton_rectangle_on_png, pushbutton_rectangle_on_png)
QUOR_LIBRARIAN_IMAGE (pushbutton_square_minioff_png, pushbutton_square_minioff_png)
QUOR_LIBRARIAN_IMAGE (pushbutton_square_minion_png, pushbutton_square_minion_png)
QUOR_LIBRARIAN_IMAGE (closeoff_png, closeoff_png)
QUOR_LIBRARIAN_IMAGE (closeon_png, closeon_png)
QUOR_LIBRARIAN_IMAGE (folder_createoff_png, folder_createoff_png)
QUOR_LIBRARIAN_IMAGE (folder_createon_png, folder_createon_png)
QUOR_LIBRARIAN_IMAGE (arrow_dwn_png, arrow_dwn_png)
QUOR_LIBRARIAN_IMAGE (arrow_up_png, arrow_up_png)
QUOR_LIBRARIAN_IMAGE (tb_librarian_back_b_89perc_png2, tb_librarian_back_b_89perc_png)

#undef QUOR_LIBRARIAN_IMAGE

// Skeleton: the children exist so that the tables can be built against the panel.
PanelLibrarian::PanelLibrarian (PluginAudioProcessor* p)
    : processor (p), properties (p->settings.get())
{
    hardwareBank = std::make_unique<HardwareBank> (this);
    presetsDisplay = std::make_unique<PresetsDisplay> (this);
    presetsBrowser = std::make_unique<Presetsbrowser> (this);
    setSize (1024, 686);
}

PanelLibrarian::~PanelLibrarian() = default;

void PanelLibrarian::mouseDown (const juce::MouseEvent&) {}
void PanelLibrarian::visibilityChanged() {}
void PanelLibrarian::paint (juce::Graphics&) {}
void PanelLibrarian::resized() {}
void PanelLibrarian::handleCommandMessage (int) {}
void PanelLibrarian::textEditorTextChanged (juce::TextEditor&) {}
void PanelLibrarian::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}
void PanelLibrarian::timerCallback (int) {}
void PanelLibrarian::buttonClicked (juce::Button*) {}
void PanelLibrarian::fadeInAndShow() {}
void PanelLibrarian::fadeOutAndHide() {}
void PanelLibrarian::connectToHardware() {}
void PanelLibrarian::syncUiFromHardware() {}
void PanelLibrarian::setRowActive (int, int) {}
void PanelLibrarian::repaintRowActive() {}
void PanelLibrarian::autoSync() {}
bool PanelLibrarian::sendPresetToHardware (int) { return false; }
void PanelLibrarian::sendToPanelSound (const juce::File&) {}
void PanelLibrarian::sendToPanelSound (SysexReader) {}
void PanelLibrarian::sendGlobalSysexToHardware (int, int, bool, int) {}
void PanelLibrarian::exportBankPresetsSysex() {}
void PanelLibrarian::importBankPresetsSysex() {}
void PanelLibrarian::display() {}
void PanelLibrarian::updateSearch() {}
void PanelLibrarian::createNewFolder()    { NewFolderDialog::open (*this); }
