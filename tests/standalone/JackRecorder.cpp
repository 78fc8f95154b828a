// Records JACK ports into a 32-bit float WAV file, for the JACK rig. The whole take is held in memory,
// so no disk write can fall behind the server and drop or shift samples on a busy machine, and float
// samples keep full scale apart from NaN and infinity. A take the server did not deliver in full is
// not written: the caller records again.
// Usage: MariveltJackRecorder FILE SECONDS PORT...
// Exits 0 with the file written, 1 when the take failed, 2 on wrong arguments.
#include <jack/jack.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Take
{
    std::vector<jack_port_t*> inputs;
    std::vector<float> samples; // interleaved, sized for the whole take before the server starts
    std::size_t frames = 0;
    std::atomic<std::size_t> written { 0 };
    std::atomic<bool> capturing { false };
    std::atomic<bool> serverGone { false };
    std::atomic<int> missedCycles { 0 };
};

int process (jack_nframes_t count, void* argument)
{
    auto& take = *static_cast<Take*> (argument);
    if (! take.capturing.load (std::memory_order_acquire))
        return 0;
    const auto start = take.written.load (std::memory_order_relaxed);
    const auto frames = std::min<std::size_t> (count, take.frames - start);
    const auto channels = take.inputs.size();
    for (std::size_t channel = 0; channel < channels; ++channel)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (take.inputs[channel], count));
        for (std::size_t frame = 0; frame < frames; ++frame)
            take.samples[(start + frame) * channels + channel] = in[frame];
    }
    take.written.store (start + frames, std::memory_order_release);
    return 0;
}

int countMissedCycle (void* argument)
{
    static_cast<Take*> (argument)->missedCycles.fetch_add (1, std::memory_order_relaxed);
    return 0;
}

void put16 (std::ofstream& out, std::uint16_t value) { out.put (static_cast<char> (value & 0xff)).put (static_cast<char> (value >> 8)); }
void put32 (std::ofstream& out, std::uint32_t value)
{
    put16 (out, static_cast<std::uint16_t> (value & 0xffff));
    put16 (out, static_cast<std::uint16_t> (value >> 16));
}

bool writeWav (const std::string& path, const Take& take, std::uint32_t rate)
{
    constexpr std::uint16_t ieeeFloat = 3, bytesPerSample = 4;
    const auto channels = static_cast<std::uint16_t> (take.inputs.size());
    const auto dataBytes = static_cast<std::uint32_t> (take.samples.size() * bytesPerSample);
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write ("RIFF", 4);
    put32 (out, 4 + (8 + 16) + (8 + 4) + (8 + dataBytes));
    out.write ("WAVEfmt ", 8);
    put32 (out, 16);
    put16 (out, ieeeFloat);
    put16 (out, channels);
    put32 (out, rate);
    put32 (out, rate * channels * bytesPerSample);
    put16 (out, static_cast<std::uint16_t> (channels * bytesPerSample));
    put16 (out, 8 * bytesPerSample);
    // A float file carries its frame count in a "fact" chunk.
    out.write ("fact", 4);
    put32 (out, 4);
    put32 (out, static_cast<std::uint32_t> (take.frames));
    out.write ("data", 4);
    put32 (out, dataBytes);
    static_assert (sizeof (float) == 4, "WAV floats are 32 bits");
    out.write (reinterpret_cast<const char*> (take.samples.data()), static_cast<std::streamsize> (dataBytes));
    out.close();
    return static_cast<bool> (out);
}

int fail (const std::string& message)
{
    std::cerr << "MariveltJackRecorder: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = argc > 3 ? std::atof (argv[2]) : 0.0;
    if (argc < 4 || ! (seconds > 0.0 && seconds <= 600.0))
    {
        std::cerr << "usage: " << argv[0] << " FILE SECONDS PORT..." << std::endl;
        return 2;
    }
    const std::string file = argv[1];

    jack_status_t status {};
    auto* client = jack_client_open ("marivelt-recorder", JackNoStartServer, &status);
    if (client == nullptr)
        return fail ("no JACK server to record from (status " + std::to_string (status) + ")");

    const auto rate = jack_get_sample_rate (client);
    Take take;
    take.frames = static_cast<std::size_t> (std::ceil (seconds * rate));
    for (int i = 3; i < argc; ++i)
    {
        const auto name = "in_" + std::to_string (i - 2);
        auto* port = jack_port_register (client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (port == nullptr)
        {
            jack_client_close (client);
            return fail ("cannot register port " + name);
        }
        take.inputs.push_back (port);
    }
    take.samples.assign (take.frames * take.inputs.size(), 0.0f);

    jack_set_process_callback (client, process, &take);
    jack_set_xrun_callback (client, countMissedCycle, &take);
    jack_on_shutdown (client, [] (void* argument) { static_cast<Take*> (argument)->serverGone = true; }, &take);
    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        return fail ("cannot activate the client");
    }
    for (std::size_t i = 0; i < take.inputs.size(); ++i)
        if (jack_connect (client, argv[3 + i], jack_port_name (take.inputs[i])) != 0)
        {
            jack_client_close (client);
            return fail (std::string ("cannot connect ") + argv[3 + i]);
        }
    take.capturing.store (true, std::memory_order_release);

    // The server runs in real time, also on a busy machine: a take far behind it has stalled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds + 20.0);
    while (take.written.load (std::memory_order_acquire) < take.frames && ! take.serverGone
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    const auto written = take.written.load (std::memory_order_acquire);
    jack_client_close (client);

    if (written < take.frames)
        return fail ("the take ended after " + std::to_string (written) + " of " + std::to_string (take.frames) + " frames"
                     + (take.serverGone ? ": the server went away" : ": the server stopped delivering"));
    if (take.missedCycles > 0)
        std::cerr << "MariveltJackRecorder: the server reported " << take.missedCycles << " late cycles during the take" << std::endl;
    if (! writeWav (file, take, rate))
        return fail ("cannot write " + file);
    return 0;
}
