#include "MidiPortHandlerApplication.h"

#if JUCE_LINUX
 #include <unistd.h>
#endif

namespace
{
    /** A program started by a plug-in inherits every descriptor its host had open, among them the
        pipes of other port handlers: holding those would keep their peers from ever seeing them close. */
    void closeInheritedDescriptors()
    {
       #if JUCE_LINUX
        close_range (3, ~0U, 0);
       #endif
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()    { return new MidiPortHandlerApplication(); }

int main (int argc, char* argv[])
{
    closeInheritedDescriptors();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
