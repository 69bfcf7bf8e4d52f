#pragma once

#include <juce_core/juce_core.h>

/** Where the preset-sharing service lives. The product carries no host of its own: the address
    comes from the setting "ShareServiceURL", and only https (or plain http to this computer) is
    accepted, so presets and e-mail addresses never travel in the clear over a network. */
class ShareServiceAddress
{
public:
    static constexpr const char* settingKey = "ShareServiceURL";

    enum class Status { usable, notSet, refused };

    static ShareServiceAddress fromSettings (const juce::PropertySet& settings);
    static ShareServiceAddress fromText (const juce::String& address);

    Status getStatus() const noexcept      { return status; }
    bool isUsable() const noexcept         { return status == Status::usable; }

    /** The text of the box SEND shows when the address cannot be used; empty when it can. */
    juce::String getProblem() const;

    juce::URL getUploadEndpoint() const    { return service.getChildURL ("upload.php"); }
    juce::URL getEmailEndpoint() const     { return service.getChildURL ("sendEmail.php"); }

    static bool isLoopbackHost (const juce::String& host);

    /** The rule every request of the service meets, after every redirect too: https to any host,
        plain http only to this computer, no user name or password in the address. */
    static bool isAllowedAddress (const juce::String& address);

private:
    ShareServiceAddress (Status s, juce::URL u) : status (s), service (std::move (u)) {}

    static juce::String hostOf (const juce::String& address);

    Status status;
    juce::URL service;
};
