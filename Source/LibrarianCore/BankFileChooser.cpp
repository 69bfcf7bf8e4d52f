/*
 * Carries a bank between memory and a .syx file, with dialogs that answer through callbacks.
 * Saving goes from the validity check through chooseTarget and, for an existing file, a replace
 * question to write; loading goes from the dialog to read, which passes on only a valid bank. The
 * callbacks hold a weak reference, so an answer that comes after the chooser is gone does nothing.
 * Both directions share one remembered folder, kept in the settings.
 */
#include "BankFileChooser.h"

#include "BankDump.h"
#include "QuorFileReader.h"
#include "QuorFileWriter.h"
#include "QuorFolderListing.h"
#include "TembrelSettingsKeys.h"

BankFileChooser::BankFileChooser (const std::shared_ptr<QuorDialogs>& d, juce::PropertiesFile& s, const juce::File& fallback)
    : dialogs (d), settings (s), fallbackFolder (fallback) {}

void BankFileChooser::save (const juce::MemoryBlock& bank)
{
    if (! BankDump::isValid (bank))
    {
        dialogs->showWarning (errorTitle, "Couldn't get hardware content.\nPlease try check your MIDI connection and try again.");
        return;
    }

    chooseTarget (bank);
}

void BankFileChooser::chooseTarget (const juce::MemoryBlock& bank)
{
    QuorDialogs::FileRequest request;
    request.mode = QuorDialogs::FileMode::saveFile;
    request.title = "Save Bank as ";
    request.start = lastFolder().getChildFile ("Tembrel Bank");
    request.filter = "*.syx";

    // The bank is captured by value, since the caller's reference may be gone when the answer
    // comes.
    dialogs->chooseFile (request, [safe = juce::WeakReference<BankFileChooser> (this), bank] (const juce::File& chosen)
    {
        if (safe == nullptr || chosen == juce::File())
            return;

        // Beside the chosen file whatever its name begins with: the framework reads "~Bank.syx" as a path.
        auto target = chosen.hasFileExtension ("syx") ? chosen
                                                      : QuorFolderListing::entryNamed (chosen.getParentDirectory(), chosen.getFileNameWithoutExtension() + ".syx");

        // Tests the name that will be written, not the one chosen: "Bank.txt" has become
        // "Bank.syx" by now, and that file may exist although the dialog never asked about it.
        if (! target.existsAsFile())
            return safe->write (target, bank);

        safe->dialogs->confirm ("Save Bank as ", target.getFileName() + " already exists.\nDo you want to replace it?",
                                [safe, target, bank] (bool replace)
                                {
                                    if (safe != nullptr && replace)
                                        safe->write (target, bank);
                                });
    });
}

void BankFileChooser::write (const juce::File& target, const juce::MemoryBlock& bank)
{
    // A writable folder can hold a read-only file, so both are checked. A refusal here opens the
    // file dialog again with the same bank, while a failed write below ends the save.
    if (! target.getParentDirectory().hasWriteAccess() || (target.exists() && ! target.hasWriteAccess()))
    {
        dialogs->showWarning (errorTitle, "The destination is read-only.\nPlease select another destination.");
        return chooseTarget (bank);
    }

    if (! QuorFileWriter::replaceWithData (target, bank.getData(), bank.getSize()))
    {
        dialogs->showWarning (errorTitle, "The bank could not be written.\nPlease select another destination.");
        return;
    }

    // Reached only after a successful write: a refused target leaves the next start folder
    // unchanged.
    rememberFolder (target);
}

void BankFileChooser::load (std::function<void (const juce::MemoryBlock&)> loaded)
{
    QuorDialogs::FileRequest request;
    request.mode = QuorDialogs::FileMode::openFile;
    request.title = "Load Bank ";
    request.start = lastFolder();
    request.filter = "*.syx";

    dialogs->chooseFile (request, [safe = juce::WeakReference<BankFileChooser> (this), loaded = std::move (loaded)] (const juce::File& chosen)
    {
        if (safe != nullptr && chosen.existsAsFile())
            safe->read (chosen, loaded);
    });
}

void BankFileChooser::read (const juce::File& chosen, const std::function<void (const juce::MemoryBlock&)>& loaded)
{
    // Remembered before the check, so the next dialog opens here even when this file is refused.
    rememberFolder (chosen);

    // Read only when the size is right, and handed on only when the content is a bank.
    juce::MemoryBlock bank;

    if (! QuorFileReader::read (chosen, BankDump::size, bank) || ! BankDump::isValid (bank))
    {
        dialogs->showWarning (errorTitle, "This is not a valid Tembrel bank file.");
        return;
    }

    loaded (bank);
}

void BankFileChooser::rememberFolder (const juce::File& file)
{
    settings.setValue (TembrelSettingsKeys::currentWorkingDirectoryBank, file.getParentDirectory().getFullPathName());
    settings.saveIfNeeded();
}

juce::File BankFileChooser::lastFolder() const
{
    // A missing setting gives an empty path, which is not absolute: it becomes an empty File,
    // fails isDirectory and yields the fallback, as does a folder deleted since.
    const auto path = settings.getValue (TembrelSettingsKeys::currentWorkingDirectoryBank);
    const auto folder = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    return folder.isDirectory() ? folder : fallbackFolder;
}
