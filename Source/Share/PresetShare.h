#pragma once

#include "ShareEmailRequest.h"
#include "ShareServiceAddress.h"
#include "ShareUploader.h"

class SharedPresetCopies;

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

        /** The panel closes once the e-mail request went out; before that the form stays for another try. */
        bool hidesPanel() const noexcept    { return result == Result::shared || result == Result::emailFailed; }
    };

    /** The requests of one share: the uploads, then the e-mail request. */
    using Requests = std::function<Result (const ShareUploader::Progress&)>;

    /** Runs the requests: the panel in a worker behind a progress window, tests directly.
        Returns Result::cancelled when the user cancelled. */
    using RequestRunner = std::function<Result (ShareTransport&, const Requests&)>;

    struct Services
    {
        ShareTransport& transport;
        RequestRunner runRequests;
        juce::File temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    };

    static Report send (const ShareServiceAddress& service, const juce::Array<juce::File>& presets,
                        const ShareMessage& message, const Services& services);

    static constexpr const char* errorTitle = "Error : Quor Tembrel";
    static constexpr const char* failedText = "Failed to share presets. Please check your Internet connection and try again.";

private:
    static Result sendRequests (ShareTransport& transport, const ShareServiceAddress& service, const SharedPresetCopies& copies,
                                const ShareMessage& message, const ShareUploader::Progress& progress);
    static Report failure (Result result, const juce::String& text)    { return { result, errorTitle, text }; }
};
