// Draws the editor's images at build time: tembrel-artwork <output folder> <caption typeface file>.
#include "BinaryData.h"
#include "ButtonPainter.h"
#include "FilmStripPainter.h"
#include "LibrarianPainter.h"
#include "PanelPainter.h"
#include "QuorFileWriter.h"
#include "QuorTypefaceFile.h"

#include <functional>
#include <iostream>

namespace
{
    // Encodes the whole PNG in memory before the target file is touched, so an encoding failure
    // returns false without disturbing what is already on disk. The name comes in without its
    // extension.
    bool writePng (const juce::File& folder, const juce::String& name, const juce::Image& image)
    {
        juce::MemoryOutputStream out;

        if (! juce::PNGImageFormat().writeImageToStream (image, out))
            return false;

        // The pointer and size describe the stream's own buffer, so the stream has to stay alive
        // until this call returns.
        return QuorFileWriter::replaceWithData (folder.getChildFile (name + ".png"), out.getData(), out.getDataSize());
    }

    using Drawing = std::pair<const char*, std::function<juce::Image()>>;

    // Pairs the base name of an output file with a closure that draws it; nothing is drawn until
    // the caller invokes the closure. The closures refer to the caller's painters instead of
    // copying them, so the painters must outlive the returned list.
    std::vector<Drawing> everyImage (const FilmStripPainter& strips, const ButtonPainter& buttons, const PanelPainter& panel,
                                    const LibrarianPainter& librarian)
    {
        // The names become file names as they stand, so renaming an entry renames the file it
        // produces. The tray is drawn once for its own file and again as an input to the panel
        // view with the same open or closed state, which keeps the two pictures identical.
        return {
            { "knob_big",            [&] { return strips.knob (126, 126, 300.0f); } },
            { "knob_small_270",      [&] { return strips.knob (72, 78, 270.0f); } },
            { "knob_small_280",      [&] { return strips.knob (72, 78, 280.0f); } },
            { "chickenhead_x3",      [&] { return strips.rotarySwitch (3); } },
            { "chickenhead_x4",      [&] { return strips.rotarySwitch (4); } },
            { "chickenhead_x6",      [&] { return strips.rotarySwitch (6); } },
            { "filter_select_list",  [&] { return strips.poleSelector(); } },
            { "wheel",               [&] { return strips.wheel(); } },
            { "tb_editor_open_back_v2", [&] { return panel.openView (buttons.tray (true)); } },
            { "tb_editor_closed_back",  [&] { return panel.closedView (buttons.tray (false)); } },
            { "trayClosed",          [&] { return buttons.tray (false); } },
            { "trayOpen",            [&] { return buttons.tray (true); } },
            { "phaseResetOff",       [&] { return buttons.phaseReset (false); } },
            { "phaseResetOn",        [&] { return buttons.phaseReset (true); } },
            { "pushbutton_rectangle_off", [&] { return buttons.rectangleButton (false); } },
            { "pushbutton_rectangle_on",  [&] { return buttons.rectangleButton (true); } },
            { "pushbutton_square_off", [&] { return buttons.squareButton (false); } },
            { "pushbutton_square_on",  [&] { return buttons.squareButton (true); } },
            { "arrow_upoff",         [&] { return buttons.arrow (true, false); } },
            { "arrow_upon",          [&] { return buttons.arrow (true, true); } },
            { "arrow_downoff",       [&] { return buttons.arrow (false, false); } },
            { "arrow_downon",        [&] { return buttons.arrow (false, true); } },
            { "tiny_folder",         [&] { return buttons.folder(); } },
            { "onOffButton_off",     [&] { return buttons.onOffSwitch (false); } },
            { "onOffButton_on",      [&] { return buttons.onOffSwitch (true); } },
            { "tb_librarian_back_b_89perc", [&] { return librarian.background(); } },
            { "pushbutton_square_minioff", [&] { return librarian.miniSquare (false); } },
            { "pushbutton_square_minion",  [&] { return librarian.miniSquare (true); } },
            { "closeoff",            [&] { return librarian.close (false); } },
            { "closeon",             [&] { return librarian.close (true); } },
            { "folder_createoff",    [&] { return librarian.folderCreate (false); } },
            { "folder_createon",     [&] { return librarian.folderCreate (true); } },
            { "arrow_dwn",           [&] { return librarian.sortArrow (false); } },
            { "arrow_up",            [&] { return librarian.sortArrow (true); } },
        };
    }
}

// Exits with 2 for a wrong argument count, 1 when the typeface cannot be loaded or an image cannot
// be written, and 0 once the whole list is on disk.
int main (int argc, char** argv)
{
    // The program's own name counts as an argument, so two real arguments make three.
    if (argc != 3)
    {
        std::cerr << "usage: tembrel-artwork <output folder> <caption typeface file>\n";
        return 2;
    }

    // Starts JUCE's GUI side and shuts it down when it goes out of scope. Declared ahead of the
    // fonts and painters, it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto captionFont = loadTypefaceFile (juce::File (argv[2]));

    if (! captionFont)
    {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 1;
    }

    // The button and film strip painters keep a reference to this object, not a copy, so it must
    // be declared before them and live as long as they do.
    ArtworkStyle style { *captionFont };
    // The switches' legends are their parameters' own option texts.
    const QuorParametersManager parameters (BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize);
    // Needs both the caption font and the parameters, and the panel painter needs the layout,
    // which fixes the order of these declarations.
    const PanelLayout layout (style.labelFont, parameters);
    const FilmStripPainter strips (style);
    const ButtonPainter buttons (style);
    const PanelPainter panel (style, layout);
    const LibrarianPainter librarian (style);
    const juce::File folder (argv[1]);
    // Creates missing parent folders too, and leaves an existing folder with its contents alone,
    // so the tool can be run repeatedly on the same output.
    folder.createDirectory();

    // Draws and writes one image per pass. The drawn image is a temporary, released before the
    // next one is made.
    for (const auto& [name, draw] : everyImage (strips, buttons, panel, librarian))
    {
        // The first failure ends the run: images written before it stay in the folder, and later
        // ones are not drawn.
        if (! writePng (folder, name, draw()))
        {
            std::cerr << "cannot write " << name << ".png in " << argv[1] << "\n";
            return 1;
        }
    }

    return 0;
}
