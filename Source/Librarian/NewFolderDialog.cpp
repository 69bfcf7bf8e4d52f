#include "NewFolderDialog.h"

#include "PanelLibrarian.h"

// Skeleton.
void NewFolderDialog::open (PanelLibrarian&) {}
