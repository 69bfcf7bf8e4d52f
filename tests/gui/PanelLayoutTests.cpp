// The panel's printed texts, from the same layout the artwork tool paints by: each reads, touches
// nothing and names what it should.
#include <gtest/gtest.h>
#include <map>

#include "ArtworkData.h"
#include "BinaryData.h"
#include "FilmStripGeometry.h"
#include "LibrarianPainter.h"
#include "PanelLayout.h"

namespace
{
    // googletest builds a new fixture for each test, so each one works on a freshly computed
    // layout.
    struct PanelTexts : ::testing::Test
    {
        const QuorParametersManager parameters { BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize };
        // Must stay declared after parameters: members are initialised in order of declaration,
        // and the layout is built from them.
        const PanelLayout layout { juce::Font (juce::Typeface::createSystemTypefaceFor (ArtworkData::Futura_ttf,
                                                                                        (size_t) ArtworkData::Futura_ttfSize)),
                                   parameters };

        // Returns copies in the layout's own order, which the switch test relies on to match
        // legends with positions. The control pointers in the copies still lead to the original
        // specs.
        std::vector<PanelText> ofKind (PanelText::Kind kind) const
        {
            std::vector<PanelText> result;
            for (const auto& text : layout.getTexts())
                if (text.kind == kind)
                    result.push_back (text);
            return result;
        }

        std::vector<PanelText> legendsOf (const ControlSpec& control) const
        {
            std::vector<PanelText> result;
            for (const auto& text : ofKind (PanelText::Kind::legend))
                if (text.control == &control)
                    result.push_back (text);
            return result;
        }
    };

    std::string describe (const PanelText& text)
    {
        return ("\"" + text.text + "\" at " + text.box.toString()).toStdString();
    }

    std::string describe (const PanelShape& shape)
    {
        // A shape without a control is the preset display. Otherwise the member name is used, or
        // the control's name where the member is an empty string.
        const juce::String who = shape.control == nullptr ? "the preset display"
                                                          : juce::String (*shape.control->member != 0 ? shape.control->member : shape.control->name);
        return (who + " at " + shape.box.toString()).toStdString();
    }

    /** Shown controls that set something: each needs a caption to say what. */
    bool needsCaption (const ControlSpec& c)
    {
        // Hidden controls and those whose member starts with "preset" are exempt.
        if (c.hidden || juce::String (c.member).startsWith ("preset"))
            return false;

        // Among image buttons only the square and rectangle art count as setting something; other
        // art needs no caption.
        return c.kind == ControlKind::knob || c.kind == ControlKind::rotarySwitch || c.kind == ControlKind::linearVertical
            || c.kind == ControlKind::linearHorizontal || c.kind == ControlKind::comboBox
            || (c.kind == ControlKind::imageButton && (c.art == ButtonArt::square || c.art == ButtonArt::rectangle));
    }
}

TEST_F (PanelTexts, NoTextTouchesAnotherTextAControlOrItsTicks)
{
    const auto& texts = layout.getTexts();

    for (size_t a = 0; a < texts.size(); ++a)
    {
        // Starting at a + 1 takes each pair once. That is enough, because growing either box by
        // the clearance tests the same gap.
        for (size_t b = a + 1; b < texts.size(); ++b)
        {
            EXPECT_FALSE (texts[a].box.expanded (PanelLayout::clearance).intersects (texts[b].box))
                << describe (texts[a]) << " touches " << describe (texts[b]);
        }
    }

    for (const auto& text : texts)
    {
        for (const auto& shape : PanelLayout::shapes())
        {
            // A frame-only button shows its caption through its middle.
            const bool ownInside = text.kind == PanelText::Kind::caption && text.control == shape.control
                                    && text.control->captionPlace == CaptionPlace::inside;
            // The exemption covers a caption against its own control alone; against any other
            // shape it must keep the clearance like the rest.
            EXPECT_TRUE (ownInside || ! shape.touches (text.box, PanelLayout::clearance))
                << describe (text) << " touches " << describe (shape);
        }
    }
}

TEST_F (PanelTexts, EveryTextLiesInsideTheFrameOfItsSection)
{
    for (const auto& text : layout.getTexts())
    {
        const auto* section = PanelLayout::sectionHolding (text.box);
        // Stops the test at the first text no section holds, since the comparison below would then
        // mean nothing.
        ASSERT_NE (section, nullptr) << describe (text) << " crosses a frame";

        // A text tied to no control may lie in whichever section holds it; one with a control must
        // share that control's section.
        if (text.control != nullptr)
        {
            EXPECT_EQ (section, PanelLayout::sectionOf (*text.control)) << describe (text);
        }
    }
}

TEST_F (PanelTexts, EveryControlThatSetsSomethingHasACaptionAtLeastAsLargeAsTheKnobs)
{
    // This knob's caption sets the smallest height allowed for the texts other than legends.
    const auto* knob = EditorControlTable::findName ("FilterEGAttack");
    float knobCaptionHeight = 0.0f;
    std::map<const ControlSpec*, int> captions;

    for (const auto& caption : ofKind (PanelText::Kind::caption))
    {
        // A missing key starts at 0, so the first caption of a control counts as 1.
        ++captions[caption.control];
        if (caption.control == knob)
            knobCaptionHeight = caption.fontHeight;
    }

    // If the reference caption were not found, the height would stay 0 and the size comparison
    // below would pass for any text.
    ASSERT_GT (knobCaptionHeight, 0.0f);

    for (const auto& control : EditorControlTable::controls())
    {
        if (needsCaption (control))
        {
            // Exactly one: a control without a caption reads 0 from the map, and a doubled caption
            // reads 2.
            EXPECT_EQ (captions[&control], 1) << control.name << control.member;
        }
    }

    for (const auto& text : layout.getTexts())
    {
        // Legends are left out, as they may be printed smaller than the captions.
        if (text.kind != PanelText::Kind::legend)
        {
            EXPECT_GE (text.fontHeight, knobCaptionHeight) << describe (text);
        }
    }
}

TEST_F (PanelTexts, CaptionsOfOneRowShareABaseline)
{
    // A row: controls of one section whose captions sit alike and whose edges lie a few pixels apart.
    const auto captions = ofKind (PanelText::Kind::caption);
    // Counts the pairs compared, so the test cannot pass by finding none. Each pair is met in both
    // orders and counts twice.
    int rowsSeen = 0;

    for (const auto& a : captions)
    {
        for (const auto& b : captions)
        {
            const auto place = a.control->captionPlace;
            // The edge used to find a row: the top for a caption above its control, the bottom for
            // other places.
            const auto edge = [place] (const ControlSpec& c) { return place == CaptionPlace::above ? c.y : c.y + c.height; };

            // Skips pairs that form no row. Edges at 100 and 104 still count as one row, 100 and
            // 105 do not. Captions inside their control follow that control and are left out.
            if (&a == &b || place != b.control->captionPlace || place == CaptionPlace::inside
                 || PanelLayout::sectionOf (*a.control) != PanelLayout::sectionOf (*b.control)
                 || std::abs (edge (*a.control) - edge (*b.control)) > 4)
                continue;

            ++rowsSeen;
            // The controls may be up to 4 px out of line, but the bottoms of their caption boxes
            // must agree exactly.
            EXPECT_EQ (a.box.getBottom(), b.box.getBottom()) << describe (a) << " and " << describe (b);
        }
    }

    EXPECT_GT (rowsSeen, 0);
}

TEST_F (PanelTexts, EverySwitchPositionCarriesItsOptionsLegendBesideItsDot)
{
    int switches = 0;

    for (const auto& control : EditorControlTable::controls())
    {
        if (control.kind != ControlKind::rotarySwitch || control.hidden)
            continue;

        ++switches;
        const auto k = parameters.getParameterIDFromName (PanelLayout::parameterOf (control));
        const auto options = parameters.getOptionTexts (k);
        const auto legends = legendsOf (control);
        // Both ends count as positions: a range of 0 to 2 has 2 - 0 + 1 = 3.
        const auto positions = (int) (control.maximum - control.minimum) + 1;
        SCOPED_TRACE (PanelLayout::parameterOf (control).toStdString());

        // Both sizes are asserted before the loop, which indexes the options and the legends by
        // position.
        ASSERT_EQ (options.size(), positions);
        ASSERT_EQ ((int) legends.size(), positions);

        for (int p = 0; p < positions; ++p)
        {
            EXPECT_TRUE (legends[(size_t) p].text.isNotEmpty());
            // Legend p must belong to option p, so the order matters as well as the wording:
            // options in the table's order, legends in the layout's.
            EXPECT_EQ (legends[(size_t) p].text, PanelLayout::legendOf (options[p]));

            // Its own dot is the nearest of the switch's dots.
            const auto centre = legends[(size_t) p].box.getCentre();
            const auto frame = control.bounds().toFloat();
            // The distance to dot p must be strictly smaller than to each other dot, so a legend
            // halfway between two fails. For p itself the bound is a huge 1.0e6, which lets that
            // pass go through.
            for (int other = 0; other < positions; ++other)
                EXPECT_LT (centre.getDistanceFrom (FilmStripGeometry::switchDot (frame, positions, p)),
                           other == p ? 1.0e6f : centre.getDistanceFrom (FilmStripGeometry::switchDot (frame, positions, other)))
                    << describe (legends[(size_t) p]);
        }
    }

    // Guards against the filter above skipping switches unnoticed. Adding, removing or hiding a
    // rotary switch in the table means changing this number.
    EXPECT_EQ (switches, 7);
}

TEST_F (PanelTexts, EveryShortenedLegendStandsForAnOptionTextOfTheTable)
{
    // A renamed option would otherwise print in full, or leave a short form naming nothing.
    juce::StringArray allOptions;
    // Gathers the options of all parameters into one list, because a shortened text may come from
    // any of them.
    for (int k = 0; k < parameters.getNumParameters(); ++k)
        allOptions.addArray (parameters.getOptionTexts (k));

    // The comparison is case-sensitive, so even a change of capitals in the table shows up here.
    for (const auto& text : PanelLayout::shortenedOptionTexts())
        EXPECT_TRUE (allOptions.contains (text)) << text;
}

TEST_F (PanelTexts, ThePresetDisplaySitsInsideItsFrameAndCoversNoOtherControl)
{
    const auto display = PanelLayout::presetDisplay();
    const auto* section = PanelLayout::sectionOf (*EditorControlTable::findMember ("presetSelector"));
    ASSERT_NE (section, nullptr);
    EXPECT_TRUE (PanelLayout::insideOf (*section).contains (display));

    for (const auto& other : EditorControlTable::sections())
    {
        if (&other != section)
        {
            // The other frames are grown by 1 px, so the display must keep that distance from them
            // and not merely avoid overlapping.
            EXPECT_FALSE (PanelLayout::frameOf (other).expanded (1.0f).intersects (display)) << other.title;
        }
    }

    // What shows at rest: the arrows, the source button and the selector's text, 20 px in from its left
    // edge. (The name label shows only while renaming, as a white field over the selector.)
    for (auto [member, textIndent] : { std::pair ("presetSelector", 20), std::pair ("presetUpButton", 0),
                                       std::pair ("presetDownButton", 0), std::pair ("presetSourceButton", 0) })
        EXPECT_TRUE (display.contains (EditorControlTable::findMember (member)->bounds().withTrimmedLeft (textIndent).toFloat())) << member;

    for (const auto& shape : PanelLayout::shapes())
    {
        // The shape without a control is the display itself, which would naturally touch its own
        // area.
        if (shape.control != nullptr)
        {
            // With a clearance of 0 shapes may come right up to the display, but not reach into
            // it.
            EXPECT_FALSE (shape.touches (display, 0.0f)) << describe (shape);
        }
    }
}

TEST_F (PanelTexts, TheGeneratedBackgroundShowsEveryText)
{
    // The artwork tool painted by this same layout: every text's box holds light caption pixels.
    auto background = juce::ImageCache::getFromMemory (ArtworkData::tb_editor_open_back_v2_png, ArtworkData::tb_editor_open_back_v2_pngSize);
    // An image that failed to decode is invalid; stopping here avoids a failure for each text
    // below.
    ASSERT_TRUE (background.isValid());

    for (const auto& text : layout.getTexts())
    {
        int lit = 0;
        // Text boxes have fractional edges, so the area is widened to the whole pixels that cover
        // it.
        const auto area = text.box.getSmallestIntegerContainer();

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                lit += background.getPixelAt (x, y).getBrightness() > 0.6f;

        // At least 9 pixels must be brighter than 0.6. As the PNG is stored artwork, moving a text
        // in the layout without painting the background again can leave its new box dark.
        EXPECT_GT (lit, 8) << describe (text);
    }
}

TEST_F (PanelTexts, LibrarianCaptionsReadAtTheCaptionSizeAndTouchNothing)
{
    const auto captions = LibrarianPainter::captions (juce::Font (juce::Typeface::createSystemTypefaceFor (ArtworkData::Futura_ttf,
                                                                                                          (size_t) ArtworkData::Futura_ttfSize)));
    // A fixed count, so a caption dropped from the list fails here instead of escaping the loop.
    ASSERT_EQ (captions.size(), 8u);

    for (const auto& caption : captions)
    {
        const auto control = caption.control.toFloat();
        SCOPED_TRACE (caption.text.toStdString());
        EXPECT_GE (caption.box.getHeight(), PanelLayout::captionHeight);
        // Through the middle of its own button, or clear of it.
        EXPECT_TRUE (control.reduced (3.0f).contains (caption.box) || ! control.expanded (PanelLayout::clearance).intersects (caption.box));

        for (const auto& other : captions)
        {
            if (&other != &caption)
            {
                // The other side is the box spanning its text and its button together. The check
                // is therefore not symmetrical, and the loops take each pair in both orders.
                EXPECT_FALSE (caption.box.expanded (PanelLayout::clearance).intersects (other.box.getUnion (other.control.toFloat())))
                    << "touches " << other.text;
            }
        }
    }
}
