#pragma once

/** The command ids the shared base posts to a product's components. A product's own ids extend
    this set in one header of its own, so that no two ids meet in one component. */
struct QuorCommandIds
{
    /** To the editor: the instrument's panel sound arrived. */
    static constexpr int panelPresetArrivedCommand = 103;
};
