#pragma once

#include <juce_graphics/juce_graphics.h>   // geometry only: the table draws nothing
#include <vector>

/** What the editor builds for a control. */
enum class ControlKind
{
    imageButton, textButton, comboBox, label,
    knob, rotarySwitch, linearVertical, linearHorizontal,
    librarianSlot
};

/** The film strip or font a control is drawn with. */
enum class ControlLook
{
    none,
    chickenheadX3, chickenheadX4, chickenheadX6,
    knobSmall270, knobSmall280, knobBig,
    filterPoles, wheel, quartzFont
};

/** The pair of images an image button shows (off / on). */
enum class ButtonArt { none, tray, phaseReset, rectangle, square, arrowUp, arrowDown, folder };

/** Where the caption of a control is painted on the background: under it, above it, in its middle
    (seen through a frame-only image), or along its bottom or top edge, which its strip leaves clear. */
enum class CaptionPlace { below, above, inside, bottomEdge, topEdge };

/** One row of the panel: the editor creates it, the artwork tool paints its caption under it. */
struct ControlSpec
{
    const char* name;      // component name; parameter controls carry their parameter's name
    const char* member;    // what the editor's code calls it, "" when only its name matters
    ControlKind kind;
    ControlLook look;
    int x, y, width, height;
    double minimum, maximum, interval;
    ButtonArt art;
    const char* caption;   // painted on the background under the control; "" for none
    bool hidden;
    CaptionPlace captionPlace = CaptionPlace::below;

    juce::Rectangle<int> bounds() const     { return { x, y, width, height }; }
    bool isSlider() const                   { return kind == ControlKind::knob || kind == ControlKind::rotarySwitch
                                                  || kind == ControlKind::linearVertical || kind == ControlKind::linearHorizontal; }
};

/** A framed group of controls painted on the background, with its title. */
struct PanelSection
{
    const char* title;
    int x, y, width, height;

    juce::Rectangle<int> bounds() const     { return { x, y, width, height }; }
};

/** The envelope widgets that FILTER/AMPLIFIER re-target, and the parameter suffix each carries. */
struct EnvelopeWidget
{
    const char* member;
    const char* suffix;   // "FilterEG" or "VolumeEG" + suffix is the parameter
};

/** The editor's controls in creation order, the panel's sections and the envelope re-targeting:
    shared by the editor and the tool that draws its artwork, so captions sit under their controls. */
class EditorControlTable
{
public:
    static constexpr int panelWidth = 1024, collapsedHeight = 414, expandedHeight = 674, backgroundHeight = 686;
    /** Children at or below this y belong to the lower panel, which the collapsed view hides. */
    static constexpr int lowerPanelTop = 391;
    /** The strip along the bottom of knobs and switches that their film strips leave for the caption. */
    static constexpr int captionStrip = 12;

    static const std::vector<ControlSpec>& controls();
    static const std::vector<PanelSection>& sections();
    static const std::vector<EnvelopeWidget>& envelopeWidgets();

    /** The row named `member`, or nullptr. */
    static const ControlSpec* findMember (const juce::String& member);
    /** The row whose component name is `name`, or nullptr. */
    static const ControlSpec* findName (const juce::String& name);
    static int indexOfMember (const juce::String& member);
};
