/*
 * Runs real named pipes inside one process to check framing, recovery, time limits and file
 * permissions of QuorPipeConnection. Tests of normal traffic join two recording connections, while
 * tests of damaged input write raw bytes into the server's pipe. In both cases the server must
 * create the pipe before the other end opens it. Received payloads are collected in each
 * connection's inbox, where a test waits for a number of them before it compares. Names are unique
 * per test, but the pipe folder is common to them all.
 */
#include "PortSharingTestSupport.h"

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace portsharing;

namespace
{
    /** A server and a client joined on a pipe of their own. */
    struct ConnectedPair
    {
        ConnectedPair()
        {
            // EXPECT is used because ASSERT returns from its function, which a constructor does
            // not allow; a failed join is reported and the test runs on.
            EXPECT_TRUE (server.createPipe (name));
            EXPECT_TRUE (client.connectToPipe (name));
        }

        const juce::String name = uniquePipeName();
        RecordingConnection server, client;
    };

    /** A server with a bare pipe end as its client, on which a test writes any bytes it likes. */
    struct ServerWithRawClient
    {
        ServerWithRawClient()
        {
            EXPECT_TRUE (server.createPipe (name));
            EXPECT_TRUE (raw.openExisting (QuorPipeConnection::getPipePath (name)));
        }

        void write (const juce::MemoryBlock& bytes)
        {
            // ASSERT leaves only this helper, not the test that called it. A short write counts as
            // a failure, since it would shift all the bytes after it.
            ASSERT_EQ (raw.write (bytes.getData(), (int) bytes.getSize(), 1000), (int) bytes.getSize());
        }

        const juce::String name = uniquePipeName();
        RecordingConnection server;
        juce::NamedPipe raw;
    };

    mode_t modeOf (const juce::String& path)
    {
        // lstat looks at the path itself, so a link is not mistaken for its target. A missing path
        // gives 0, which fails the file type and permission checks.
        struct stat info {};
        return lstat (path.toRawUTF8(), &info) == 0 ? info.st_mode : 0;
    }

    juce::uint32 millisecondsSince (juce::uint32 start)
    {
        // Unsigned subtraction stays right when the counter wraps: from 0xfffffff0 to 0x10 gives
        // 32.
        return juce::Time::getMillisecondCounter() - start;
    }
}

//==============================================================================
TEST (QuorPipeConnection, FramesTravelBothWaysInOrder)
{
    ConnectedPair pair;
    juce::MemoryBlock large (9000);

    // The changing pattern shows up lost or shifted bytes, which a constant fill would hide.
    for (size_t i = 0; i < large.getSize(); ++i)
        large[i] = (char) (i * 7);

    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (pair.client.sendMessage (textBlock ("message " + juce::String (i))));

    ASSERT_TRUE (pair.client.sendMessage (large));
    ASSERT_TRUE (pair.server.sendMessage (textBlock ("reply")));

    // Twenty short messages and the large one; the large one was sent last and so must be at index
    // 20.
    ASSERT_TRUE (pair.server.inbox.waitFor (21));
    ASSERT_TRUE (pair.client.inbox.waitFor (1));

    auto received = pair.server.inbox.get();

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (received[(size_t) i], textBlock ("message " + juce::String (i)));

    EXPECT_EQ (received[20], large);
    EXPECT_EQ (pair.client.inbox.get()[0], textBlock ("reply"));
}

TEST (QuorPipeConnection, ConcurrentSendersNeverInterleaveTheirFrames)
{
    // Frames larger than the pipe's atomic write size would mix without the send lock.
    ConnectedPair pair;
    constexpr int numThreads = 4, framesEach = 40, frameSize = 9000;
    std::vector<std::thread> senders;

    for (int t = 0; t < numThreads; ++t)
        senders.emplace_back ([&pair, t]
        {
            for (int n = 0; n < framesEach; ++n)
            {
                juce::MemoryBlock payload ((size_t) frameSize);
                // Fills the frame with one value that names both sender and frame. The highest is
                // 3 * 40 + 39 = 159, so it fits in a byte; more threads or frames could pass 255
                // and make tags repeat.
                payload.fillWith ((juce::uint8) (t * framesEach + n));
                EXPECT_TRUE (pair.client.sendMessage (payload));
            }
        });

    // Joined before any ASSERT below can return, because destroying a running std::thread ends the
    // whole program.
    for (auto& sender : senders)
        sender.join();

    ASSERT_TRUE (pair.server.inbox.waitFor (numThreads * framesEach));
    // Starts at -1 so that each sender's frame 0 counts as later than nothing.
    std::vector<int> lastSeen (numThreads, -1);

    for (const auto& payload : pair.server.inbox.get())
    {
        ASSERT_EQ ((int) payload.getSize(), frameSize);
        // Goes through juce::uint8 because char may be signed, which would turn 159 into -97.
        auto tag = (int) (juce::uint8) payload[0];

        for (size_t i = 0; i < payload.getSize(); ++i)
            ASSERT_EQ ((int) (juce::uint8) payload[i], tag) << "frames were interleaved";

        // Undoes the tag: 159 / 40 is sender 3 and 159 % 40 is its frame 39.
        auto thread = tag / framesEach;
        EXPECT_GT (tag % framesEach, lastSeen[(size_t) thread]);   // each sender's order holds
        lastSeen[(size_t) thread] = tag % framesEach;
    }
}

TEST (QuorPipeConnection, WaitsForTheNextFrameWithoutATimeOut)
{
    ConnectedPair pair;
    ASSERT_TRUE (pair.client.sendMessage (textBlock ("before")));
    ASSERT_TRUE (pair.server.inbox.waitFor (1));

    // The reader must still be waiting after this; one that gave up during the silence would miss
    // the second frame.
    juce::Thread::sleep (1500);   // a long silence, as between two knob turns

    ASSERT_TRUE (pair.client.sendMessage (textBlock ("after")));
    ASSERT_TRUE (pair.server.inbox.waitFor (2));
    EXPECT_EQ (pair.server.inbox.get()[1], textBlock ("after"));
}

TEST (QuorPipeConnection, SkipsBadFramesAndResynchronisesOnTheNextMagic)
{
    ServerWithRawClient pipe;
    const juce::uint32 magic = QuorPortSharingMessages::magic;

    // A good frame follows each entry, so every kind of junk must be left behind before the next
    // magic. Had the reader believed one of the large lengths, it would have taken the good frames
    // as payload.
    const juce::MemoryBlock junkBeforeEachGoodFrame[] {
        frame (magic + 1, 3, textBlock ("bad")),                          // a wrong magic
        textBlock ("stray bytes between frames"),
        frame (magic, 0xfffffff0),                                        // a huge claimed length, nothing behind it
        frame (magic, QuorPipeConnection::maxMessageSize + 1, textBlock ("too long")),
        frame (magic, 0),                                                 // an empty frame
        frame (0x2c9eb4f2, 3, textBlock ("bad")),                         // the magic's bytes reversed
    };

    int good = 0;

    for (const auto& junk : junkBeforeEachGoodFrame)
    {
        pipe.write (junk);
        pipe.write (frame (textBlock ("good " + juce::String (good++))));
    }

    ASSERT_TRUE (pipe.server.inbox.waitFor ((size_t) good));
    // waitFor returns as soon as the expected number is there; the pause gives a wrongly accepted
    // frame time to appear before the exact count is checked.
    juce::Thread::sleep (100);
    auto received = pipe.server.inbox.get();
    ASSERT_EQ ((int) received.size(), good);

    for (int i = 0; i < good; ++i)
        EXPECT_EQ (received[(size_t) i], textBlock ("good " + juce::String (i)));

    // Bad input costs only the bad bytes and does not close the connection.
    EXPECT_TRUE (pipe.server.isConnected());
}

TEST (QuorPipeConnection, TruncatedFrameCostsOnlyTheFramesItSwallowed)
{
    ServerWithRawClient pipe;

    // Claims 40 bytes but brings 10: it takes the first good frame (27 bytes) and 3 of the second.
    pipe.write (frame (QuorPortSharingMessages::magic, 40, textBlock ("0123456789")));

    for (int i = 0; i < 5; ++i)
        pipe.write (frame (textBlock ("good frame number " + juce::String (i))));

    // Five good frames are written but only three survive, and the swallowing frame itself makes
    // the fourth payload.
    ASSERT_TRUE (pipe.server.inbox.waitFor (4));
    juce::Thread::sleep (100);
    auto received = pipe.server.inbox.get();

    ASSERT_EQ (received.size(), 4u);
    // Those 40 bytes are the 10 digits, the whole 27-byte frame number 0 and 3 bytes of frame
    // number 1. The other 24 bytes of number 1 no longer start with a full magic and are skipped,
    // so number 2 comes next.
    EXPECT_EQ (received[0].getSize(), 40u);
    EXPECT_EQ (received[1], textBlock ("good frame number 2"));
    EXPECT_EQ (received[3], textBlock ("good frame number 4"));
}

TEST (QuorPipeConnection, AFrameThatNeverEndsDeliversNothingAndClosingDoesNotHang)
{
    ServerWithRawClient pipe;
    // Ninety bytes stay missing while the raw end remains open, so the reader is left in the
    // middle of a payload.
    pipe.write (frame (QuorPortSharingMessages::magic, 100, textBlock ("only ten..")));
    juce::Thread::sleep (300);
    EXPECT_EQ (pipe.server.inbox.size(), 0u);

    // Closing has to interrupt that waiting read; the limit of three seconds turns a hang into a
    // failure.
    auto start = juce::Time::getMillisecondCounter();
    pipe.server.disconnect();
    EXPECT_LT (millisecondsSince (start), 3000u);
    EXPECT_FALSE (pipe.server.isConnected());
}

TEST (QuorPipeConnection, PipeFilesAreTheUsersAlone)
{
    auto folder = QuorPipeConnection::getPipeFolder();
    ASSERT_TRUE (folder.createDirectory());
    // Opens the folder to others on purpose, so that the 0700 found below must come from making
    // the pipe and not from how the folder was before.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);

    ConnectedPair pair;
    auto path = QuorPipeConnection::getPipePath (pair.name);

    EXPECT_TRUE (path.startsWith (folder.getFullPathName() + "/"));
    EXPECT_EQ (modeOf (folder.getFullPathName()) & 0777, 0700u);

    // One connection uses two FIFOs, one for each direction, and both must be readable and
    // writable by the owner only.
    for (auto* suffix : { "_in", "_out" })
    {
        auto mode = modeOf (path + suffix);
        EXPECT_TRUE (S_ISFIFO (mode)) << suffix;
        EXPECT_EQ (mode & 0777, 0600u) << suffix;
    }
}

TEST (QuorPipeConnection, RefusesAPipeFolderThatIsALink)
{
    auto elsewhere = juce::File::createTempFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (QuorPipeConnection::getPipeFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.createSymbolicLink (QuorPipeConnection::getPipeFolder(), true));

    RecordingConnection server;
    // Through a link the pipes would land wherever it points, so creation fails instead of
    // following it.
    EXPECT_FALSE (server.createPipe (uniquePipeName()));
    // "x" is an ordinary name, so the empty path comes from the state of the folder.
    EXPECT_TRUE (QuorPipeConnection::getPipePath ("x").isEmpty());
    elsewhere.deleteRecursively();
}

TEST (QuorPipeConnection, AbandonedPipeFilesAreReplacedButALiveServerKeepsItsName)
{
    const auto name = uniquePipeName();
    const auto path = QuorPipeConnection::getPipePath (name);

    for (auto* suffix : { "_in", "_out" })   // what a crashed server leaves behind
        ASSERT_EQ (mkfifo ((path + suffix).toRawUTF8(), 0600), 0);

    // The server must take over FIFOs that nobody holds open, while the rival meets the same names
    // in use and must fail.
    RecordingConnection server, rival, client;
    ASSERT_TRUE (server.createPipe (name));
    EXPECT_FALSE (rival.createPipe (name));

    // Also shows that the rival's failed attempt left the server's files in place and usable.
    ASSERT_TRUE (client.connectToPipe (name));
    ASSERT_TRUE (client.sendMessage (textBlock ("hello")));
    ASSERT_TRUE (server.inbox.waitFor (1));
}

TEST (QuorPipeConnection, FailedSendsAreBoundedAndEndTheConnection)
{
    {
        ConnectedPair pair;
        // Proves that this direction works first, so the later failure is due to the client having
        // left.
        ASSERT_TRUE (pair.server.sendMessage (textBlock ("ping")));
        ASSERT_TRUE (pair.client.inbox.waitFor (1));

        // One byte over the limit. The refusal comes before any write, so no half frame is in the
        // pipe and the connection can stay up.
        EXPECT_FALSE (pair.client.sendMessage (juce::MemoryBlock (QuorPipeConnection::maxMessageSize + 1)));
        EXPECT_TRUE (pair.client.isConnected());   // refused before anything was written

        pair.client.disconnect();
        auto start = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (pair.server.sendMessage (textBlock ("anyone?")));
        // The 500 ms on top of the write time-out allow for scheduling delays.
        EXPECT_LT (millisecondsSince (start), (juce::uint32) QuorPipeConnection::writeTimeoutMs + 500);
        // A send that fails at the pipe ends the sender's connection as well, unlike the oversized
        // message above.
        EXPECT_FALSE (pair.server.isConnected());
    }

    // Here the pipe exists but has no reader; the send must give up within the same limit instead
    // of waiting for one.
    RecordingConnection lonelyServer;   // no client ever joins
    ASSERT_TRUE (lonelyServer.createPipe (uniquePipeName()));
    auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (lonelyServer.sendMessage (textBlock ("anyone?")));
    EXPECT_LT (millisecondsSince (start), (juce::uint32) QuorPipeConnection::writeTimeoutMs + 500);

    RecordingConnection client;
    // No server made this name, so connecting fails, and a send without a connection returns
    // false.
    EXPECT_FALSE (client.connectToPipe (uniquePipeName()));
    EXPECT_FALSE (client.sendMessage (textBlock ("anyone?")));
}

TEST (QuorPipeConnection, PipeNamesCannotLeaveTheFolder)
{
    // An empty path means refusal. "/" is among them because nothing remains once its slash is
    // removed.
    for (auto* name : { "", ".", "..", "/" })
        EXPECT_TRUE (QuorPipeConnection::getPipePath (name).isEmpty()) << name;

    const auto folder = QuorPipeConnection::getPipeFolder().getFullPathName() + "/";
    // Slashes are taken out and the rest is kept, so "../escape" becomes the plain file name
    // "..escape" inside the folder. Names that differ only in slashes therefore share a path, as
    // "a/b" and "ab" do.
    EXPECT_EQ (QuorPipeConnection::getPipePath ("../escape"), folder + "..escape");
    EXPECT_EQ (QuorPipeConnection::getPipePath ("a/b"), folder + "ab");
}
