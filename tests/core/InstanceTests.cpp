/*
 * Checks the state that plugin instances share: the instance count, the ids handed out, the active
 * id and the single message handler. Instances come from the fixture's make() and close when their
 * pointer is reset, so the order of these calls drives each check.
 */
#include "PluginMultipleInstanceHandler.h"
#include "ProcessorFixture.h"

namespace
{
    struct InstanceTest : ProcessorFixture
    {
        struct Listener final : juce::ActionListener
        {
            void actionListenerCallback (const juce::String& m) override    { heard.add (m); }
            juce::StringArray heard;
        };
    };
}

TEST_F (InstanceTest, NumbersAreNeverReusedAndTheHandlerLivesWithTheLastInstance)
{
    // The counter is static, so later counts are compared with this starting value.
    auto before = QuorPluginAudioProcessor::getHowMuchInstances();
    auto first = make();
    auto second = make ("Tembrel Editor-VI");
    EXPECT_EQ (second->getInstanceId(), first->getInstanceId() + 1);
    EXPECT_EQ (QuorPluginAudioProcessor::getHowMuchInstances(), before + 2);

    auto* handler = PluginMultipleInstanceHandler::_singletonInstance;
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (first->getInstanceHandler(), handler);

    first.reset();
    EXPECT_EQ (QuorPluginAudioProcessor::getHowMuchInstances(), before + 1);
    EXPECT_EQ (PluginMultipleInstanceHandler::_singletonInstance, handler) << "the remaining instance keeps the handler";

    Listener listener;
    handler->addActionListener (&listener);
    second->notifyNewPluginActive();
    // The announcement travels through the message loop, so nothing is heard until the loop has
    // run.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return listener.heard.size() == 1; }));
    EXPECT_EQ (listener.heard[0], "newInstanceActive:" + juce::String (second->getInstanceId()));
    // The listener must go before the last instance is reset, because that deletes the handler.
    handler->removeActionListener (&listener);

    auto secondId = second->getInstanceId();
    second.reset();
    EXPECT_EQ (PluginMultipleInstanceHandler::_singletonInstance, nullptr) << "the last instance deletes it";

    // The handler was deleted, but the id counter runs on: after id 5, the new instance would get
    // 6.
    auto third = make();
    EXPECT_EQ (third->getInstanceId(), secondId + 1);
    EXPECT_NE (PluginMultipleInstanceHandler::_singletonInstance, nullptr);
}

TEST_F (InstanceTest, OnlyTheActiveInstanceReleasesTheActiveIdWhenItCloses)
{
    auto active = make();
    auto other = make();
    QuorPluginAudioProcessor::setActiveInstanceId (active->getInstanceId());

    other.reset();
    EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId(), active->getInstanceId());

    // Closing the active instance sets the id back to -1, which stands for no active instance.
    active.reset();
    EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId(), -1);
}

TEST_F (InstanceTest, AnnouncementsChangeNothing)
{
    auto p = make();
    // A numbered announcement, one without a number and unrelated text are all ignored.
    p->actionListenerCallback ("newInstanceActive:99");
    p->actionListenerCallback ("newInstanceActive:");
    p->actionListenerCallback ("something else");
    EXPECT_TRUE (p->getFlags().isInstanceActive());
    EXPECT_EQ (QuorPluginAudioProcessor::getActiveInstanceId(), -1);
}

TEST_F (InstanceTest, TheStandaloneHasNoHandler)
{
    auto p = make ("Tembrel Editor Standalone", true);
    EXPECT_EQ (p->getInstanceHandler(), nullptr);
    // There is no handler to send through, so the check is simply that the call returns.
    p->notifyNewPluginActive();
}
