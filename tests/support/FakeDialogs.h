#pragma once

#include "QuorDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <deque>
#include <vector>

/** Dialogs that record the boxes they open, with or without a display, and close them when told.
    Questions are answered at once from the scripted answers, in order; a question with no
    answer left is cancelled. */
struct FakeDialogs final : QuorDialogs
{
    bool display = true;
    juce::StringArray shown;                        // every box opened, as "title|text"
    juce::StringArray asked;                        // every question, as its title (a menu as "menu")
    std::vector<FileRequest> fileRequests;
    std::vector<juce::StringArray> menus;           // the item texts of every menu shown, ticked ones with a leading "*"
    std::vector<juce::PopupMenu::Options> menuOptions;   // where and how wide each of them opened
    std::vector<PromptPlace> promptPlaces;          // where each text question put its prompt

    std::deque<juce::File> files;
    bool acceptProposedFiles = false;               // with no file scripted, choose the one proposed
    std::deque<bool> confirmations;
    std::deque<std::optional<juce::String>> texts;
    std::deque<int> menuChoices;
    std::vector<std::function<void()>> openBoxes;   // how to close each box still open
    std::function<void()> whileConfirming;          // what happens elsewhere while a confirmation is open

    void closeAll()
    {
        auto closing = std::move (openBoxes);
        openBoxes.clear();

        for (auto& close : closing)
            close();
    }

protected:
    bool hasDisplay() override    { return display; }

    void openMessageBox (Kind, const juce::String& title, const juce::String& text, std::function<void()> closed) override
    {
        shown.add (title + "|" + text);
        openBoxes.push_back (std::move (closed));
    }

    void openFileChooser (const FileRequest& request, std::function<void (const juce::File&)> chosen) override
    {
        asked.add (request.title);
        fileRequests.push_back (request);
        chosen (next (files, acceptProposedFiles ? request.start : juce::File()));
    }

    void openConfirmBox (const juce::String& title, const juce::String& text, std::function<void (bool)> answered) override
    {
        asked.add (title + "|" + text);

        if (whileConfirming != nullptr)
            whileConfirming();

        answered (next (confirmations, false));
    }

    void openTextBox (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                      PromptPlace place, std::function<void (std::optional<juce::String>)> answered) override
    {
        asked.add (title + "|" + prompt + "|" + initialText);
        promptPlaces.push_back (place);
        answered (next (texts, std::optional<juce::String>()));
    }

    void openMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> chosen) override
    {
        asked.add ("menu");
        menuOptions.push_back (options);
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add ((it.getItem().isTicked ? "*" : "") + it.getItem().text);

        menus.push_back (items);
        chosen (next (menuChoices, 0));
    }

private:
    template <typename Answer>
    static Answer next (std::deque<Answer>& answers, Answer cancelled)
    {
        if (answers.empty())
            return cancelled;

        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
