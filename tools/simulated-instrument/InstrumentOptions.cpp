/*
 * Turns the argument list into an options record in one pass, stopping at the first error. Flags
 * are handled first, then options that need a value, and last come the defaults and the folder
 * check. Callers must look at the error text before they use the rest.
 */
#include "InstrumentOptions.h"

InstrumentOptions InstrumentOptions::parse (const juce::StringArray& arguments, const juce::File& base, const juce::String& defaultFolder)
{
    InstrumentOptions options;
    juce::String folderText = defaultFolder;

    for (int i = 0; i < arguments.size() && options.error.isEmpty(); ++i)
    {
        auto option = arguments[i];

        if (option == "--help")              { options.helpWanted = true; continue; }
        if (option == "--quit-on-eof")       { options.quitOnEndOfInput = true; continue; }

        if (! juce::StringArray { "--name", "--state", "--log", "--folder", "--run" }.contains (option))
        {
            options.error = "unknown option '" + option + "'";
            break;
        }

        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
        {
            options.error = option + " needs a value";
            break;
        }

        // Moves the index past the value, so that the loop does not read it as an option.
        auto value = arguments[++i];

        // Names and commands add up in the order given, while for the state, log and folder the
        // last one wins.
        if (option == "--name")         options.names.add (value);
        else if (option == "--run")     options.commands.add (value);
        else if (option == "--state")   options.stateFile = base.getChildFile (value);
        else if (option == "--log")     options.logFile = base.getChildFile (value);
        else                            folderText = value;
    }

    if (options.names.isEmpty())
        options.names.add ("Quor Tembrel");

    // Asking for the usage needs no folder.
    if (options.error.isEmpty() && folderText.isEmpty() && ! options.helpWanted)
        options.error = "no virtual MIDI folder: set TEMBREL_VIRTUAL_MIDI_DIR or give --folder";

    // Resolved only without an error, so after a failed parse the folder stays unset.
    if (options.error.isEmpty())
        options.folder = base.getChildFile (folderText);

    return options;
}
