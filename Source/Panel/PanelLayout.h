#pragma once

#include "EditorControlTable.h"
#include "QuorParametersManager.h"

/** A text printed on the panel's background. */
struct PanelText
{
    enum class Kind { title, caption, legend };

    Kind kind;
    juce::String text;
    juce::Rectangle<float> box;   // the text's own extent: its width by the font's height
    float fontHeight;
    const ControlSpec* control;   // the control it names; nullptr for a section title
};

/** A part that a film strip, a button or a box draws: no text may touch it. */
struct PanelShape
{
    juce::Rectangle<float> box;
    bool round;                   // the ellipse inside `box`
    const ControlSpec* control;   // nullptr for the preset display

    /** Whether `area` comes nearer than `gap` to this shape. */
    bool touches (juce::Rectangle<float> area, float gap) const;
};

/** Where every title, caption and switch legend of the editor's background lies, and what the
    controls draw: computed from the control table and the parameter table, so that the artwork
    tool paints by it and the tests check it. */
class PanelLayout
{
public:
    /** The knob captions' size: every caption and title is printed at least this large. */
    static constexpr float captionHeight = 11.0f, titleHeight = 12.0f, legendHeight = 10.0f;
    /** The least gap between two texts, or a text and a drawn part or a frame. */
    static constexpr float clearance = 1.0f;

    PanelLayout (const juce::Font& face, const QuorParametersManager& parameters);

    const std::vector<PanelText>& getTexts() const noexcept    { return texts; }
    /** The drawn parts of every shown control, and the preset display. */
    static std::vector<PanelShape> shapes();

    /** The frame line drawn around a section. */
    static juce::Rectangle<float> frameOf (const PanelSection&);
    /** The space inside a frame that texts may use. */
    static juce::Rectangle<float> insideOf (const PanelSection&);
    /** The section whose frame holds `area`, or nullptr. */
    static const PanelSection* sectionHolding (juce::Rectangle<float> area);
    /** The section a control belongs to, or nullptr. */
    static const PanelSection* sectionOf (const ControlSpec&);
    /** The dark window behind the preset selector, its name, arrows and source button. */
    static juce::Rectangle<float> presetDisplay();

    /** The parameter whose options a rotary switch selects (the filter envelope's for the envelope's). */
    static juce::String parameterOf (const ControlSpec&);
    /** The legend printed at a switch position: the panel's short form of the option's text. */
    static juce::String legendOf (const juce::String& optionText);
    /** The option texts that the panel prints shortened. */
    static juce::StringArray shortenedOptionTexts();

private:
    void addTitles();
    void addCaptions();
    void addLegends (const ControlSpec&, const juce::StringArray& options);
    void alignRows();
    PanelText makeText (PanelText::Kind, const juce::String&, float height, const ControlSpec*) const;

    juce::Font face;
    std::vector<PanelText> texts;
};
