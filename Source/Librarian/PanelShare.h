#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "PresetShare.h"
#include <array>

class PluginAudioProcessor;

/** The share panel: the sender, recipient, subject and message of an e-mail that brings the
    selected library presets to someone through the preset-sharing service. */
class PanelShare : public juce::Component,
                   public juce::Button::Listener
{
public:
    explicit PanelShare (PluginAudioProcessor* processor);
    ~PanelShare() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The library presets that SEND shares; the librarian sets them before it shows the panel. */
    void setFilesToShare (const juce::Array<juce::File>& files)        { filesToShare = files; }
    const juce::Array<juce::File>& getFilesToShare() const noexcept    { return filesToShare; }

    enum class Field { sender, recipient, subject, body };
    juce::Label& getLabel (Field which) noexcept;
    juce::TextEditor& getEditor (Field which) noexcept;
    juce::TextButton& getSendButton() noexcept    { return sendButton; }

private:
    juce::Array<juce::File> filesToShare;
    PluginAudioProcessor* processor;

    juce::Label bodyLabel, subjectLabel, recipientLabel, senderLabel;
    juce::TextEditor senderEditor, recipientEditor, subjectEditor, bodyEditor;
    juce::TextButton sendButton;

    struct EditorSetting
    {
        juce::TextEditor& editor;
        const char* key;
    };

    std::array<EditorSetting, 4> editorSettings();
    void setUpLabel (juce::Label& label, const juce::String& text);
    void setUpEditor (juce::TextEditor& editor, bool multiLine);
    void restoreTexts();
    void storeTexts();
    void send();
    ShareMessage message() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelShare)
};
