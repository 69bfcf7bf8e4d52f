// libasound's sequencer calls that the framework's MIDI ports and the system's own output make,
// served by the stand-in. The encoder and decoder (snd_midi_event_*) stay libasound's.
#include "SequencerClient.h"
#include "SequencerStandIn.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <poll.h>

// C linkage gives the functions libasound's plain symbol names, and default visibility exports
// them even from a build that hides its symbols.
#define STANDIN_API extern "C" __attribute__ ((visibility ("default")))

// The ALSA header declares snd_seq_t as this incomplete struct. Completing it as a client makes
// the program's handle the client itself, with no table or cast between them.
struct _snd_seq : SequencerClient
{
    using SequencerClient::SequencerClient;
};

// Filled in place after alloca and memset, as the header's macros make them: plain data only.
struct _snd_seq_system_info { int currentClients; };
// The program sees this type as opaque and learns its size from the sizeof call below, so the
// fields can change without regard to libasound's own layout.
struct _snd_seq_client_info { int client; int numPorts; char name[64]; };
// The address holds client and port in one unsigned byte each, so a port set to -1 is stored as
// 255.
struct _snd_seq_port_info { snd_seq_addr_t address; unsigned capability, type; char name[64]; };

namespace
{
    // Names longer than 63 characters are cut. strncpy writes no ending zero when the text fills
    // the space it is given, hence the explicit one.
    void copyName (char (&target)[64], const std::string& name)
    {
        std::strncpy (target, name.c_str(), sizeof (target) - 1);
        target[sizeof (target) - 1] = 0;
    }

    // The braces zero all fields, as a caller of libasound's malloc functions expects, and nothrow
    // turns a lack of memory into an error code, since an exception should not cross into C
    // callers.
    template <typename Info>
    int allocate (Info** info)
    {
        *info = new (std::nothrow) Info {};
        return *info != nullptr ? 0 : -ENOMEM;
    }
}

//==============================================================================
STANDIN_API int snd_seq_open (snd_seq_t** handle, const char*, int, int)
{
    // With no device named, opening fails with -ENOENT, as it does where the sequencer's device
    // file is missing.
    auto* standIn = SequencerStandIn::get();
    *handle = standIn != nullptr ? new _snd_seq (*standIn) : nullptr;
    return *handle != nullptr ? 0 : -ENOENT;
}

// Deleting the handle runs the client's destructor, which ends its subscriptions and releases its
// hold on the device's output.
STANDIN_API int snd_seq_close (snd_seq_t* handle)                          { delete handle; return 0; }
// There is no mode to switch: input() returns at once in either.
STANDIN_API int snd_seq_nonblock (snd_seq_t*, int)                         { return 0; }
STANDIN_API int snd_seq_set_client_name (snd_seq_t*, const char*)         { return 0; }
STANDIN_API int snd_seq_client_id (snd_seq_t* handle)                      { return handle->id(); }

// The result is the new port's number, from 0 upwards, not a plain success code.
STANDIN_API int snd_seq_create_simple_port (snd_seq_t* handle, const char*, unsigned int caps, unsigned int)
{
    return handle->createPort (caps);
}

STANDIN_API int snd_seq_delete_simple_port (snd_seq_t* handle, int port)   { return handle->deletePort (port); }
STANDIN_API int snd_seq_connect_from (snd_seq_t* h, int port, int client, int sourcePort)    { return h->connectFrom (port, client, sourcePort); }
STANDIN_API int snd_seq_connect_to (snd_seq_t* h, int port, int client, int destPort)        { return h->connectTo (port, client, destPort); }
STANDIN_API int snd_seq_disconnect_from (snd_seq_t* h, int port, int client, int sourcePort) { return h->disconnectFrom (port, client, sourcePort); }
STANDIN_API int snd_seq_disconnect_to (snd_seq_t* h, int port, int client, int destPort)     { return h->disconnectTo (port, client, destPort); }

// A positive result is the event's size in bytes; a negative one is the error that routing or
// sending met.
STANDIN_API int snd_seq_event_output_direct (snd_seq_t* handle, snd_seq_event_t* event)    { return handle->output (*event); }
// The event stays the handle's property until the next input call, so the program must copy what
// it wants to keep.
STANDIN_API int snd_seq_event_input (snd_seq_t* handle, snd_seq_event_t** event)          { return handle->input (event); }
// The flag that asks for a fetch from the kernel has no effect, since events are queued in this
// process already.
STANDIN_API int snd_seq_event_input_pending (snd_seq_t* handle, int)                     { return handle->pending(); }
// Nothing to release: the event lives inside the client that returned it.
STANDIN_API int snd_seq_free_event (snd_seq_event_t*)                                     { return 0; }

// The one descriptor tells of incoming events, so a program that asks for POLLOUT alone gets a
// count of 0.
STANDIN_API int snd_seq_poll_descriptors_count (snd_seq_t*, short events)    { return (events & POLLIN) != 0 ? 1 : 0; }

STANDIN_API int snd_seq_poll_descriptors (snd_seq_t* handle, struct pollfd* descriptors, unsigned int space, short events)
{
    // The result is the number of entries filled in; with no space or no interest in input the
    // array is left untouched.
    if (space < 1 || (events & POLLIN) == 0)
        return 0;

    descriptors[0] = { handle->pollDescriptor(), POLLIN, 0 };
    return 1;
}

//==============================================================================
STANDIN_API size_t snd_seq_system_info_sizeof()                                      { return sizeof (_snd_seq_system_info); }
STANDIN_API int snd_seq_system_info_malloc (snd_seq_system_info_t** info)            { return allocate (info); }
STANDIN_API void snd_seq_system_info_free (snd_seq_system_info_t* info)              { delete info; }
STANDIN_API int snd_seq_system_info_get_cur_clients (const snd_seq_system_info_t* info) { return info->currentClients; }

STANDIN_API int snd_seq_system_info (snd_seq_t*, snd_seq_system_info_t* info)
{
    // The count stands for the device alone; it neither follows the plug nor includes the clients
    // this program opened.
    info->currentClients = 1;
    return 0;
}

//==============================================================================
STANDIN_API size_t snd_seq_client_info_sizeof()                                      { return sizeof (_snd_seq_client_info); }
STANDIN_API int snd_seq_client_info_malloc (snd_seq_client_info_t** info)            { return allocate (info); }
STANDIN_API void snd_seq_client_info_free (snd_seq_client_info_t* info)              { delete info; }
STANDIN_API int snd_seq_client_info_get_client (const snd_seq_client_info_t* info)   { return info->client; }
STANDIN_API void snd_seq_client_info_set_client (snd_seq_client_info_t* info, int c) { info->client = c; }
STANDIN_API const char* snd_seq_client_info_get_name (snd_seq_client_info_t* info)   { return info->name; }
STANDIN_API int snd_seq_client_info_get_num_ports (const snd_seq_client_info_t* info) { return info->numPorts; }
// The device is reported as a kernel client, as a hardware driver's port is, since programs may
// use the type to tell hardware from software.
STANDIN_API snd_seq_client_type_t snd_seq_client_info_get_type (const snd_seq_client_info_t*) { return SND_SEQ_KERNEL_CLIENT; }

STANDIN_API int snd_seq_get_any_client_info (snd_seq_t*, int client, snd_seq_client_info_t* info)
{
    auto* standIn = SequencerStandIn::get();

    // An unplugged device's client is gone.
    if (! standIn->deviceIsThere (client, SequencerStandIn::devicePort))
        return -ENOENT;

    info->client = client;
    info->numPorts = 1;
    copyName (info->name, standIn->clientName());
    return 0;
}

STANDIN_API int snd_seq_query_next_client (snd_seq_t* handle, snd_seq_client_info_t* info)
{
    // A walk that starts at client -1 finds 20, the device; the next call sees that 20 is not
    // below 20 and ends with -ENOENT. The program's own clients, numbered from 128, are not
    // listed.
    return info->client < SequencerStandIn::deviceClient ? snd_seq_get_any_client_info (handle, SequencerStandIn::deviceClient, info)
                                                         : -ENOENT;
}

//==============================================================================
STANDIN_API size_t snd_seq_port_info_sizeof()                                          { return sizeof (_snd_seq_port_info); }
STANDIN_API int snd_seq_port_info_malloc (snd_seq_port_info_t** info)                  { return allocate (info); }
STANDIN_API void snd_seq_port_info_free (snd_seq_port_info_t* info)                    { delete info; }
STANDIN_API int snd_seq_port_info_get_client (const snd_seq_port_info_t* info)         { return info->address.client; }
// The signed cast turns a stored 255 back into the -1 that the program set.
STANDIN_API int snd_seq_port_info_get_port (const snd_seq_port_info_t* info)           { return (signed char) info->address.port; }
STANDIN_API const snd_seq_addr_t* snd_seq_port_info_get_addr (const snd_seq_port_info_t* info) { return &info->address; }
STANDIN_API const char* snd_seq_port_info_get_name (const snd_seq_port_info_t* info)   { return info->name; }
STANDIN_API unsigned int snd_seq_port_info_get_capability (const snd_seq_port_info_t* info) { return info->capability; }
STANDIN_API unsigned int snd_seq_port_info_get_type (const snd_seq_port_info_t* info)  { return info->type; }
STANDIN_API void snd_seq_port_info_set_client (snd_seq_port_info_t* info, int client)  { info->address.client = (unsigned char) client; }
STANDIN_API void snd_seq_port_info_set_port (snd_seq_port_info_t* info, int port)      { info->address.port = (unsigned char) port; }

STANDIN_API int snd_seq_get_any_port_info (snd_seq_t*, int client, int port, snd_seq_port_info_t* info)
{
    auto* standIn = SequencerStandIn::get();

    // Checked before anything is written, so a failed query leaves the caller's structure as it
    // was. Only port 0 of client 20 passes.
    if (! standIn->deviceIsThere (client, port))
        return -ENOENT;

    info->address = { (unsigned char) client, (unsigned char) port };
    info->capability = SequencerStandIn::deviceCapabilities;
    info->type = SequencerStandIn::deviceType;
    copyName (info->name, standIn->portName());
    return 0;
}

STANDIN_API int snd_seq_query_next_port (snd_seq_t* handle, snd_seq_port_info_t* info)
{
    // The port number -1 (255 here) starts the walk through the client's ports.
    const auto starting = info->address.port == 255;
    // The first call fills in port 0, so the second no longer finds 255 and ends the walk.
    return starting ? snd_seq_get_any_port_info (handle, info->address.client, SequencerStandIn::devicePort, info) : -ENOENT;
}
