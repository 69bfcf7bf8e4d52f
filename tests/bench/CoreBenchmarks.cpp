/*
 * Times preset dumps being built and parsed, parameter conversions and texts, and the reading of
 * settings XML. Presets and settings text are made before the timed loops, so their making is not
 * counted. DoNotOptimize keeps the compiler from dropping results that nothing else reads.
 */
#include <benchmark/benchmark.h>

#include "BinaryData.h"
#include "QuorParametersManager.h"
#include "QuorXmlGuard.h"
#include "SysexReader.h"

namespace
{
    // Built on the first call and then shared, so the table is not parsed again on each iteration.
    const QuorParametersManager& manager()
    {
        static const QuorParametersManager m (BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize);
        return m;
    }

    SysexReader patternedPreset()
    {
        SysexReader r;
        // Gives neighbouring words different values: 0, 97, 194 and so on. The cast keeps the low
        // 16 bits, so an index of 676 would give 65572 - 65536 = 36.
        for (size_t i = 0; i < SysexReader::numWords; ++i)
            r.setWord (i, (juce::uint16) (i * 97));
        // Comes after the words are set, since the checksum is computed from the preset's
        // contents.
        r.ComputePresetChecksum();
        return r;
    }

    // A settings file as the framework writes it, with the values a plug-in keeps.
    juce::String settingsText()
    {
        juce::XmlElement root ("PROPERTIES");

        for (int i = 0; i < 40; ++i)
        {
            auto* value = root.createNewChildElement ("VALUE");
            value->setAttribute ("name", "Setting" + juce::String (i));
            value->setAttribute ("val", "/home/someone/.config/Quor Inc./Tembrel/Presets Library/User");
        }

        return root.toString();
    }

    // Shared by the scan and the guarded parse, so that their times can be compared.
    constexpr QuorXmlGuard::Limits settingsLimits { 4 << 20, 64 };
}

static void BuildPresetDump (benchmark::State& state)
{
    auto reader = patternedPreset();
    for (auto _ : state)
    {
        reader.fillMemoryFromPreset();
        benchmark::DoNotOptimize (reader.getDump().getData());
    }
}
BENCHMARK (BuildPresetDump);

static void ParsePresetDump (benchmark::State& state)
{
    auto source = patternedPreset();
    // The dump is filled once outside the loop, so only the parsing is timed.
    source.fillMemoryFromPreset();
    SysexReader reader;
    for (auto _ : state)
    {
        reader.fillPresetFromMemory (source.getDump());
        benchmark::DoNotOptimize (reader.getWords().data());
    }
}
BENCHMARK (ParsePresetDump);

static void ConvertTo01 (benchmark::State& state)
{
    float x = 12.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize (manager().convertTo01 (58, x));
}
BENCHMARK (ConvertTo01);

static void ConvertFrom01 (benchmark::State& state)
{
    float v = 0.5f;
    for (auto _ : state)
        benchmark::DoNotOptimize (manager().convertFrom01 (58, v));
}
BENCHMARK (ConvertFrom01);

static void GetHostValue (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (manager().getHostValue (58));
}
BENCHMARK (GetHostValue);

static void GetParameterText (benchmark::State& state)
{
    // Takes the parameter number from the registration below, which runs this once each for 0, 34
    // and 39.
    auto k = (int) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (manager().getParameterText (k));
}
BENCHMARK (GetParameterText)->Arg (0)->Arg (34)->Arg (39)->ArgName ("parameter");

// What the guard adds to reading the settings file at every construction: the scan alone, and the
// guarded parse (scan and the framework's reader) against the framework's reader alone.
static void ScanSettingsFile (benchmark::State& state)
{
    auto text = settingsText();
    for (auto _ : state)
        benchmark::DoNotOptimize (QuorXmlGuard::findProblem (text, settingsLimits));
    // Total bytes are iterations times the text's UTF-8 size, which lets the library report
    // throughput beside the time.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}
BENCHMARK (ScanSettingsFile);

static void ParseSettingsFile (benchmark::State& state)
{
    auto text = settingsText();
    // Argument 0 times the framework's reader alone and 1 the guarded parse, both on the same
    // text.
    auto guarded = state.range (0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (guarded ? QuorXmlGuard::parse (text, settingsLimits) : juce::parseXML (text));
}
BENCHMARK (ParseSettingsFile)->Arg (0)->Arg (1)->ArgName ("guarded");
