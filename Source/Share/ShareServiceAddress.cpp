/*
 * Turns the address text from the settings into a usable, missing or refused service address, and
 * explains the latter two to the user. The rule for allowed addresses works on plain text, so the
 * transport can apply it to redirect targets as well.
 */
#include "ShareServiceAddress.h"

ShareServiceAddress ShareServiceAddress::fromSettings (const juce::PropertySet& settings)
{
    return fromText (settings.getValue (settingKey));
}

ShareServiceAddress ShareServiceAddress::fromText (const juce::String& address)
{
    auto text = address.trim();

    if (text.isEmpty())
        return { Status::notSet, {} };

    // A query or fragment would end up in front of the endpoints' own paths.
    if (text.containsAnyOf ("?# \t\r\n"))
        return { Status::refused, {} };

    if (! isAllowedAddress (text))
        return { Status::refused, {} };

    return { Status::usable, juce::URL (text) };
}

bool ShareServiceAddress::isAllowedAddress (const juce::String& address)
{
    // The host is empty when the address carries a user name, which makes both tests below fail.
    auto host = hostOf (address);
    auto secure = address.startsWithIgnoreCase ("https://") && host.isNotEmpty();
    auto local = address.startsWithIgnoreCase ("http://") && isLoopbackHost (host);
    return secure || local;
}

juce::String ShareServiceAddress::getProblem() const
{
    switch (status)
    {
        case Status::notSet:
            return TRANS ("Preset sharing is not set up: no sharing service address is set.") + "\n\n"
                 + TRANS ("Enter the service's address under \"ShareServiceURL\" in the settings file.");
        case Status::refused:
            return TRANS ("The sharing service address in the settings (\"ShareServiceURL\") is not usable.") + "\n\n"
                 + TRANS ("It must start with https:// (plain http:// only for this computer).");
        case Status::usable:
            break;
    }

    return {};
}

bool ShareServiceAddress::isLoopbackHost (const juce::String& host)
{
    if (host.equalsIgnoreCase ("localhost") || host == "[::1]")
        return true;

    auto parts = juce::StringArray::fromTokens (host, ".", {});

    if (parts.size() != 4 || parts[0] != "127")
        return false;

    // The length is tested before the number is read, so a long run of digits cannot overflow.
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;

    return true;
}

juce::String ShareServiceAddress::hostOf (const juce::String& address)
{
    auto authority = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false)
                            .upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);

    // An address carrying a user name or password is refused rather than sent with every request.
    if (authority.containsChar ('@'))
        return {};

    // An IPv6 host contains colons itself, so it ends at the bracket: "[::1]:8080" gives "[::1]".
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false);

    return authority.upToFirstOccurrenceOf (":", false, false);
}
