#pragma once

#include "ShareEmailRequest.h"
#include "ShareServiceAddress.h"
#include "ShareUploader.h"

/** One SEND after the addresses passed: copies the presets, has them uploaded, then asks the
    service to mail them. Every failure comes back as a failure with the box to show; the copies
    are gone when it returns. */
class PresetShare
{
public:
    enum class Result { shared, cancelled, notSetUp, copyFailed, uploadFailed, emailFailed };

    struct Report
    {
        Result result;
        juce::String title, text;   // the box to show; empty for a share that went through or was cancelled

        /** The panel closes once something was sent; before that it stays open for another try. */
        bool hidesPanel() const noexcept    { return result == Result::shared || result == Result::uploadFailed || result == Result::emailFailed; }
    };

    /** Runs the uploads: the panel in a worker behind a progress window, tests directly. */
    using UploadRunner = std::function<ShareUploader::Outcome (ShareTransport&, const juce::URL& endpoint, const juce::StringArray& copyPaths)>;

    struct Services
    {
        ShareTransport& transport;
        UploadRunner runUploads;
        juce::File temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    };

    static Report send (const ShareServiceAddress& service, const juce::Array<juce::File>& presets,
                        const ShareMessage& message, const Services& services);

    static constexpr const char* errorTitle = "Error : Quor Tembrel";
    static constexpr const char* failedText = "Failed to share presets. Please check your Internet connection and try again.";

private:
    static Report failure (Result result, const juce::String& text)    { return { result, errorTitle, text }; }
};
