#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace TableCell
{
    /** The cell a table hands back for reuse when it is of the wanted kind, else a new one made
        for `owner` in its place (the table owns whatever this returns). */
    template <typename Cell, typename Owner>
    Cell* reuseOrMake (juce::Component* existing, Owner& owner)
    {
        if (auto* cell = dynamic_cast<Cell*> (existing))
            return cell;

        delete existing;
        return new Cell (owner);
    }
}
