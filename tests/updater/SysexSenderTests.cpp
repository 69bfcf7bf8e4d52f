/*
 * Checks how SysexSender streams a firmware image: the packets it cuts, the pause after each one,
 * what a stop leaves behind and what arrives at the other end. The sender starts by itself on
 * construction and works in the background, so the tests wait for hasFinished() or for a packet to
 * arrive before they look at results. The image and the port are declared ahead of the sender and
 * so outlive it.
 */
#include "SysexSender.h"
#include "SyntheticArchives.h"
#include "UpdaterTestSupport.h"

using namespace updatertest;

namespace
{
    /** Keeps each packet as it was handed to the port. */
    struct PacketRecorder final : QuorMidiOutputPort
    {
        void sendMessageNow (const juce::MidiMessage& message) override    { sendRawBytes (message.getRawData(), (size_t) message.getRawDataSize()); }
        juce::String getName() const override                             { return "recorder"; }

        // Runs on the sender's side while the test reads the packets, so both go through the lock.
        void sendRawBytes (const void* data, size_t size) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            packets.emplace_back (static_cast<const juce::uint8*> (data), static_cast<const juce::uint8*> (data) + size);
        }

        std::vector<Bytes> getPackets() const    { const std::lock_guard<std::mutex> guard (lock); return packets; }

        size_t bytesReceived() const
        {
            size_t total = 0;

            // Works on the copy getPackets() returns and takes no lock itself; std::mutex cannot
            // be locked twice by one thread.
            for (auto& packet : getPackets())
                total += packet.size();

            return total;
        }

        mutable std::mutex lock;
        std::vector<Bytes> packets;
    };

    FirmwareTransfer::Settings settings (int packetSize, int tailBytes = 0, float waitTime = 0.0f)
    {
        // The struct wants the wait time first, unlike this function's parameters.
        return { waitTime, packetSize, tailBytes };
    }
}

TEST (SysexSender, CutsTheImageIntoPacketsTheLastTakingWhatIsLeft)
{
    struct Case
    {
        size_t size;
        int packetSize, tailBytes;
        std::vector<size_t> packets;
    };

    // What remains goes out as one packet once it is less than twice the packet size: 100 in
    // packets of 32 leaves 68, then 36, which goes whole. 512 is exactly twice 256 and is still
    // split. The tail bytes are held back from the end, so 100 with a tail of 36 sends 64, and a
    // tail as long as the image or longer sends nothing.
    const Case cases[] = {
        { 300, 256, 0, { 300 } },
        { 512, 256, 0, { 256, 256 } },
        { 100, 32, 0, { 32, 32, 36 } },
        { 95, 32, 0, { 32, 63 } },
        { 20, 32, 0, { 20 } },
        { 100, 32, 36, { 32, 32 } },
        { 100, 32, 100, {} },
        { 100, 32, 150, {} },
    };

    for (auto& c : cases)
    {
        auto image = synthetic::image (c.size);
        PacketRecorder port;
        SysexSender sender (port, image, settings (c.packetSize, c.tailBytes));

        ASSERT_TRUE (eventually ([&] { return sender.hasFinished(); })) << c.size;

        std::vector<size_t> lengths;
        Bytes joined;

        for (auto& packet : port.getPackets())
        {
            lengths.push_back (packet.size());
            joined.insert (joined.end(), packet.begin(), packet.end());
        }

        auto* bytes = static_cast<const juce::uint8*> (image.getData());
        EXPECT_EQ (lengths, c.packets) << c.size << " bytes in packets of " << c.packetSize << ", tail " << c.tailBytes;
        EXPECT_EQ (joined, Bytes (bytes, bytes + joined.size())) << "the image's bytes as they are, in order";
        EXPECT_EQ (sender.getBytesSent(), joined.size());
    }
}

// The bytes take 0.384 ms each, cut to whole milliseconds before the wait time is added, and the
// sum is cut again: 256 bytes give 98, and 98 + 1.95 ends as 99, where adding first would give
// 100.
TEST (SysexSender, PausesAfterEachPacketForItsBytesPlusTheWaitTime)
{
    const std::tuple<size_t, float, int> pauses[] = {
        { 256, 0.082f, 98 }, { 316, 0.082f, 121 }, { 300, 0.5f, 115 }, { 32, 0.5f, 12 }, { 1, 0.5f, 0 }, { 256, 1.95f, 99 },
    };

    for (auto& [length, waitTime, ms] : pauses)
        EXPECT_EQ (SysexSender::pauseAfter (length, waitTime), ms) << length << " bytes, wait " << waitTime;
}

TEST (SysexSender, StopEndsTheCurrentPauseAndCountsOnlyWhatWasSent)
{
    auto image = synthetic::image (2560);
    PacketRecorder port;
    SysexSender sender (port, image, settings (256, 0, 5000.0f));   // about five seconds after each packet

    ASSERT_TRUE (eventually ([&] { return port.getPackets().size() == 1; }));
    EXPECT_FALSE (sender.hasFinished());
    EXPECT_EQ (sender.getBytesSent(), 0u) << "a packet counts once its pause is over";

    // The pause lasts about 5098 ms, so stopping within 2000 works only if the request interrupts
    // it. The packet already sent then counts, which takes the total from 0 to 256.
    EXPECT_TRUE (sender.stop (2000)) << "the pause ends at the stop request";
    EXPECT_TRUE (sender.hasFinished());
    EXPECT_EQ (port.getPackets().size(), 1u);
    EXPECT_EQ (sender.getBytesSent(), 256u);
}

TEST (SysexSender, PacketsReachTheInstrumentAsOneWholeSysExOnAVirtualPort)
{
    auto image = synthetic::image (700);
    std::mutex lock;
    std::vector<Bytes> received;
    VirtualMidiDevice instrument (virtualFolder(), "Quor Tembrel", [&] (const juce::MidiMessage& m)
    {
        const std::lock_guard<std::mutex> guard (lock);
        received.push_back (bytesOf (m));
    });

    auto ports = QuorMidiPortSystem::createForThisMachine();
    auto output = ports->openOutput (ports->getOutputNames().indexOf ("Quor Tembrel"));
    ASSERT_NE (output, nullptr);

    // 700 bytes go out as 20 packets of 32 and one of 60. Only the last ends in F7, so the
    // instrument must see a single message.
    SysexSender sender (*output, image, settings (32));
    ASSERT_TRUE (eventually ([&] { return sender.hasFinished(); }));
    ASSERT_TRUE (eventually ([&] { const std::lock_guard<std::mutex> guard (lock); return ! received.empty(); }));

    auto* bytes = static_cast<const juce::uint8*> (image.getData());
    const std::lock_guard<std::mutex> guard (lock);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0], Bytes (bytes, bytes + image.getSize()));
}
