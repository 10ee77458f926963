/*
 * Connects the library's software mixer to a device output. start opens the output, gives it a
 * buffer one chunk long and makes it the single active output. The library's update and pause
 * callbacks fill that buffer under the library's lock, mixed or silent, and record how many frames
 * they left. update then hands those frames to the device after the lock is released. driver_exit
 * shuts the mixer down and deletes the active output.
 */
#include "f_sound_output.h"

#include <mikmod.h>

#include <new>

namespace {

constexpr int output_channels = 2;
// Two channels of 16-bit samples make 4 bytes per frame.
constexpr int bytes_per_frame = output_channels * static_cast<int>(sizeof(short));
constexpr UWORD output_format = DMODE_16BITS | DMODE_STEREO;
// DMODE_FLOAT is part of the mask, so a float mode fails the comparison with output_format in
// start.
constexpr UWORD format_flags = DMODE_16BITS | DMODE_STEREO | DMODE_FLOAT;
constexpr UBYTE software_voice_limit = 255;

f_sound_output* active = nullptr;

void no_command_line(const CHAR*) {}

// Whether a device is there shows when it is opened: a failed start makes the caller try the
// next driver.
BOOL always_present()
{
    return 1;
}

} // namespace

f_sound_output::~f_sound_output()
{
    delete[] staged_;
}

f_sound_output* f_sound_output::current()
{
    return active;
}

void f_sound_output::update()
{
    // Set to zero first, so a library update that mixes nothing writes nothing rather than the
    // previous chunk again.
    staged_frames_ = 0;
    MikMod_Update();
    if (staged_frames_ > 0)
        write(staged_, staged_frames_);
}

MDRIVER f_sound_output::make_driver(const char* name, const char* alias, int (*init)())
{
    MDRIVER driver{};
    driver.Name = name;
    driver.Version = name;
    driver.HardVoiceLimit = 0;
    driver.SoftVoiceLimit = software_voice_limit;
    driver.Alias = alias;
    driver.CmdLineHelp = "";
    driver.CommandLine = no_command_line;
    driver.IsPresent = always_present;
    driver.SampleLoad = VC_SampleLoad;
    driver.SampleUnload = VC_SampleUnload;
    driver.FreeSampleSpace = VC_SampleSpace;
    driver.RealSampleLength = VC_SampleLength;
    driver.Init = init;
    driver.Exit = driver_exit;
    driver.Reset = driver_reset;
    driver.SetNumVoices = VC_SetNumVoices;
    driver.PlayStart = VC_PlayStart;
    driver.PlayStop = VC_PlayStop;
    driver.Update = driver_update;
    driver.Pause = driver_pause;
    driver.VoiceSetVolume = VC_VoiceSetVolume;
    driver.VoiceGetVolume = VC_VoiceGetVolume;
    driver.VoiceSetFrequency = VC_VoiceSetFrequency;
    driver.VoiceGetFrequency = VC_VoiceGetFrequency;
    driver.VoiceSetPanning = VC_VoiceSetPanning;
    driver.VoiceGetPanning = VC_VoiceGetPanning;
    driver.VoicePlay = VC_VoicePlay;
    driver.VoiceStop = VC_VoiceStop;
    driver.VoiceStopped = VC_VoiceStopped;
    driver.VoiceGetPosition = VC_VoiceGetPosition;
    driver.VoiceRealVolume = VC_VoiceRealVolume;
    return driver;
}

int f_sound_output::start(f_sound_output* output)
{
    if (output == nullptr)
        return 1;
    // The devices are opened for 16-bit stereo, the format the game mixes in.
    if ((md_mode & format_flags) != output_format || !output->open(md_mixfreq)) {
        delete output;
        return 1;
    }
    // One chunk of interleaved stereo: 441 frames, for example, need 882 shorts.
    output->staged_ = new (std::nothrow) short[static_cast<size_t>(output->chunk_frames_) * output_channels];
    if (output->staged_ == nullptr) {
        delete output;
        return 1;
    }
    // The library mixes at the rate the device accepted, which can differ from the one asked for.
    md_mixfreq = static_cast<UWORD>(output->rate_);
    // Set before VC_Init, so that when VC_Init fails and start returns 1, driver_exit still finds
    // and deletes this output.
    active = output;
    return VC_Init() == 0 ? 0 : 1;
}

// The library calls these under its lock: mixing a chunk is all they do.
void f_sound_output::driver_update()
{
    f_sound_output* output = active;
    if (output == nullptr)
        return;
    ULONG bytes = VC_WriteBytes(reinterpret_cast<SBYTE*>(output->staged_),
                                static_cast<ULONG>(output->chunk_frames_ * bytes_per_frame));
    // Bytes become frames: 1764 bytes make 441 frames.
    output->staged_frames_ = static_cast<int>(bytes / bytes_per_frame);
}

void f_sound_output::driver_pause()
{
    f_sound_output* output = active;
    if (output == nullptr)
        return;
    ULONG bytes = VC_SilenceBytes(reinterpret_cast<SBYTE*>(output->staged_),
                                  static_cast<ULONG>(output->chunk_frames_ * bytes_per_frame));
    output->staged_frames_ = static_cast<int>(bytes / bytes_per_frame);
}

// Also called after a failed start.
void f_sound_output::driver_exit()
{
    VC_Exit();
    delete active;
    // After this, current() returns null and the update thread feeds the library directly.
    active = nullptr;
}

int f_sound_output::driver_reset()
{
    // The software mixer restarts while the active output and its buffer stay in place.
    VC_Exit();
    return VC_Init();
}
