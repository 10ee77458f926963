#include "f_sound_platform.h"

#include <mikmod.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "f_message.h"
#include "f_resource.h"
#include "f_sound_output.h"

namespace {

// The update thread feeds a driver that is not one of the game's outputs this often while
// output is on; while it is off the thread sleeps until it is woken (or, at the latest, after
// the idle period).
constexpr int update_period_ms = 20;
constexpr int idle_period_ms = 250;
constexpr int music_channels = 12;
constexpr int effect_voices = 2;
// Voice numbers are bytes in the library.
constexpr int voice_numbers = 256;

// Set once the library and the thread are up; cleared to end the thread.
std::atomic<bool> initialised{false};
// Whether output is on: written by the game thread, read by the update thread.
std::atomic<bool> sound_switch{true};
sem_t wake_up;
pthread_t update_thread;
MODULE* current_module = nullptr;
SAMPLE* samples[sound_sample_slots];
// The sample each voice was last started with (game thread only).
SAMPLE* voice_samples[voice_numbers];

bool libraries_registered = false;
void (*driver_registration)() = nullptr;
char driver_parameters[256];
const char* chosen_alias = nullptr;

// A library reader over a resource file, read whole into memory when it is opened: the
// library reads samples a byte at a time, which straight from the file would cost two
// system calls per byte. The library only sees the first member.
struct resource_reader {
    MREADER reader;
    unsigned char* bytes;
    long size;
    long position;
    // Set when a read ran past the file's end, cleared by a seek (as a stdio stream's flag).
    bool at_end;
};

resource_reader* record_of(MREADER* reader)
{
    return reinterpret_cast<resource_reader*>(reader);
}

// Library convention (as fseek): 0 on success, -1 on failure. The target is computed here
// so that every origin counts as stdio counts it, for loose files and package members alike.
int reader_seek(MREADER* reader, long offset, int whence)
{
    resource_reader* record = record_of(reader);
    long base;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = record->position;
        break;
    case SEEK_END:
        base = record->size;
        break;
    default:
        return -1;
    }
    long target = base + offset;
    if (target < 0 || target > INT_MAX)
        return -1;
    record->position = target;
    record->at_end = false;
    return 0;
}

long reader_tell(MREADER* reader)
{
    return record_of(reader)->position;
}

// Reads never go past the file's end (a package member is followed by other members);
// what cannot be read is filled with zeros and reported as a failure.
int reader_read(MREADER* reader, void* destination, size_t length)
{
    resource_reader* record = record_of(reader);
    if (length == 0)
        return 0;
    long available = record->size - record->position;
    if (available < 0)
        available = 0;
    size_t count = length < static_cast<size_t>(available) ? length : static_cast<size_t>(available);
    bool complete = count == length;
    if (count > 0) {
        std::memcpy(destination, record->bytes + record->position, count);
        record->position += static_cast<long>(count);
    }
    if (count < length)
        std::memset(static_cast<char*>(destination) + count, 0, length - count);
    if (!complete)
        record->at_end = true;
    return complete ? 1 : 0;
}

int reader_get(MREADER* reader)
{
    unsigned char byte = 0;
    return reader_read(reader, &byte, 1) ? byte : 0;
}

int reader_eof(MREADER* reader)
{
    return record_of(reader)->at_end ? 1 : 0;
}

std::uint32_t little_endian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Walks the WAV file's chunks as the library does and returns the number of sample frames
// the library will make of it, or 0 when the library would refuse it or could only load it
// in part: no RIFF/WAVE header, no format chunk before the data, not 8- or 16-bit mono PCM,
// or a data chunk that runs past the end of the file (a truncated file).
long complete_wav_frames(MREADER* reader)
{
    unsigned char header[12];
    if (!reader_read(reader, header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return 0;
    long size = record_of(reader)->size;
    bool have_format = false;
    int block_align = 0;
    for (;;) {
        unsigned char chunk[8];
        if (!reader_read(reader, chunk, sizeof chunk))
            return 0;
        long start = reader_tell(reader);
        long length = static_cast<long>(little_endian(chunk + 4, 4));
        if (length > size - start)
            return 0;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[16];
            if (have_format || length < 16 || !reader_read(reader, format, sizeof format))
                return 0;
            std::uint32_t tag = little_endian(format, 2);
            std::uint32_t channels = little_endian(format + 2, 2);
            std::uint32_t rate = little_endian(format + 4, 4);
            block_align = static_cast<int>(little_endian(format + 12, 2));
            std::uint32_t bits = little_endian(format + 14, 2);
            if ((tag != 1 && tag != 0xFFFE) || channels != 1 || rate == 0 ||
                !((bits == 8 && block_align == 1) || (bits == 16 && block_align == 2)))
                return 0;
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format)
                return 0;
            return length / block_align;
        }
        // The library steps from chunk to chunk without pad bytes; so does this walk.
        if (start + length >= size || reader_seek(reader, start + length, SEEK_SET) != 0)
            return 0;
    }
}

void wake_update_thread()
{
    // The semaphore counts at most 1: only the game thread posts it.
    int count = 0;
    if (sem_getvalue(&wake_up, &count) == 0 && count < 1)
        sem_post(&wake_up);
}

void sleep_until_woken(int milliseconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += static_cast<long>(milliseconds) * 1000000L;
    deadline.tv_sec += deadline.tv_nsec / 1000000000L;
    deadline.tv_nsec %= 1000000000L;
    while (sem_clockwait(&wake_up, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
    }
}

// Keeps the output fed whenever output is on, with or without music, and sleeps while it is
// off. The game's own outputs pace the thread by the sound the device has taken; another
// driver (a disk writer) is fed every update period.
void* update_main(void*)
{
    while (initialised.load()) {
        if (!sound_switch.load() || !MikMod_Active()) {
            sleep_until_woken(idle_period_ms);
            continue;
        }
        f_sound_output* output = f_sound_output::current();
        if (output == nullptr) {
            MikMod_Update();
            sleep_until_woken(update_period_ms);
        } else if (output->wait_for_room()) {
            output->update();
        } else {
            sleep_until_woken(update_period_ms);
        }
    }
    return nullptr;
}

void register_platform_drivers()
{
    MikMod_RegisterDriver(&sound_output_pulse);
    MikMod_RegisterDriver(&sound_output_alsa);
    MikMod_RegisterDriver(&sound_output_silent);
}

// The first registered driver that reports itself present, as the library's own choice
// (device 0) makes it, and if that one fails to start, the next present one: a machine whose
// sound output is broken then runs silently. The library passes the parameter string only
// to a driver chosen by number, so the choice is made here.
bool start_library()
{
    char parameters[sizeof driver_parameters];
    std::memcpy(parameters, driver_parameters, sizeof parameters);
    for (int ordinal = 1;; ++ordinal) {
        MDRIVER* driver = MikMod_DriverByOrdinal(ordinal);
        if (driver == nullptr)
            return false;
        if (chosen_alias != nullptr && std::strcmp(driver->Alias, chosen_alias) != 0)
            continue;
        if (driver->IsPresent != nullptr && !driver->IsPresent())
            continue;
        md_device = static_cast<UWORD>(ordinal);
        if (MikMod_Init(parameters) == 0)
            return true;
    }
}

void initialise(f_display_platform* display)
{
    md_mixfreq = 44100;
    md_device = 0;
    md_volume = 128;
    md_musicvolume = 64;
    md_sndfxvolume = 128;
    md_pansep = 32;
    md_reverb = 0;
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_SNDFX | DMODE_SOFT_MUSIC | DMODE_INTERP;

    // The library keeps its drivers and loaders in lists that must see each one only once.
    if (!libraries_registered) {
        (driver_registration != nullptr ? driver_registration : register_platform_drivers)();
        MikMod_RegisterLoader(&load_mod);
        MikMod_RegisterLoader(&load_xm);
        MikMod_RegisterLoader(&load_m15);
        libraries_registered = true;
    }

    if (!start_library())
        fatal_error(display, 1);
    if (!MikMod_InitThreads())
        fatal_error(display, 4);
    MikMod_SetNumVoices(-1, effect_voices);
    if (sem_init(&wake_up, 0, 0) != 0)
        fatal_error(display, 1);
    sound_switch = true;
    initialised = true;
    if (pthread_create(&update_thread, nullptr, update_main, nullptr) != 0)
        fatal_error(display, 1);
    pthread_setname_np(update_thread, "sound");
}

void stop_current_module()
{
    if (current_module == nullptr)
        return;
    Player_Stop();
    Player_Free(current_module);
    current_module = nullptr;
}

// The mixer reads a playing sample's data, and a freed sample's handle goes to the next
// sample loaded: so the voices that play it are silenced and the sample is freed under the
// library's lock, which the update thread holds while it mixes. A voice started but not yet
// mixed would still start, so its frequency goes to 0 as well (the mixer skips such a voice).
void empty_slot(int slot)
{
    SAMPLE* sample = samples[slot];
    if (sample == nullptr)
        return;
    samples[slot] = nullptr;
    MikMod_Lock();
    for (int voice = 0; voice < voice_numbers; ++voice) {
        if (voice_samples[voice] != sample)
            continue;
        voice_samples[voice] = nullptr;
        if (md_driver != nullptr) {
            md_driver->VoiceStop(static_cast<UBYTE>(voice));
            md_driver->VoiceSetFrequency(static_cast<UBYTE>(voice), 0);
        }
    }
    Sample_Free(sample);
    MikMod_Unlock();
}

} // namespace

f_sound_platform::f_sound_platform(f_display_platform* display) : display_(display)
{
    if (!initialised.load())
        initialise(display);
}

f_sound_platform::~f_sound_platform() = default;

void f_sound_platform::set_sound(bool on)
{
    sound_switch = on;
    if (!initialised.load())
        return;
    if (on) {
        MikMod_EnableOutput();
        wake_update_thread();
    } else {
        MikMod_DisableOutput();
    }
}

bool f_sound_platform::sound_on() const
{
    return sound_switch.load();
}

int f_sound_platform::play_music(const char* name)
{
    stop_current_module();
    if (!initialised.load())
        return result_ok;
    MREADER* reader = nullptr;
    int result = open_reader(name, &reader);
    if (result != result_ok)
        return result;
    MODULE* module = Player_LoadGeneric(reader, music_channels, 1);
    close_reader(reader);
    if (module == nullptr)
        return result_ok;
    module->extspd = 1;
    module->panflag = 1;
    module->loop = 1;
    current_module = module;
    // Starting a module switches the output on; with the sound off it goes off again, and
    // the update thread, which looks at the switch, mixes nothing in between.
    Player_Start(module);
    if (!sound_switch.load())
        MikMod_DisableOutput();
    else
        wake_update_thread();
    return result_ok;
}

void f_sound_platform::stop_music()
{
    stop_current_module();
}

void f_sound_platform::load_sample(const char* name, int slot)
{
    F_ASSERT(slot >= 0 && slot < sound_sample_slots);
    empty_slot(slot);
    if (!initialised.load())
        return;
    MREADER* reader = nullptr;
    if (open_reader(name, &reader) != result_ok)
        return;
    long frames = complete_wav_frames(reader);
    if (frames > 0 && reader_seek(reader, 0, SEEK_SET) == 0) {
        SAMPLE* sample = Sample_LoadGeneric(reader);
        // A sample whose data did not load has no driver handle: freeing it through the
        // library would write outside the driver's table, so only its record is released.
        if (sample != nullptr && sample->handle < 0)
            MikMod_free(sample);
        else if (sample != nullptr && static_cast<long>(sample->length) != frames)
            Sample_Free(sample);
        else
            samples[slot] = sample;
    }
    close_reader(reader);
}

bool f_sound_platform::has_sample(int slot) const
{
    F_ASSERT(slot >= 0 && slot < sound_sample_slots);
    return samples[slot] != nullptr;
}

int f_sound_platform::play_sample(int slot)
{
    F_ASSERT(slot >= 0 && slot < sound_sample_slots);
    if (!initialised.load() || samples[slot] == nullptr || !sound_switch.load())
        return -1;
    MikMod_EnableOutput();
    int voice = static_cast<signed char>(Sample_Play(samples[slot], 0, 0));
    if (voice >= 0)
        voice_samples[voice] = samples[slot];
    wake_update_thread();
    return voice;
}

void f_sound_platform::shut_down()
{
    if (!initialised.load())
        return;
    initialised = false;
    wake_update_thread();
    pthread_join(update_thread, nullptr);
    sem_destroy(&wake_up);
    stop_current_module();
    Player_Stop();
    for (int slot = 0; slot < sound_sample_slots; ++slot)
        empty_slot(slot);
    MikMod_Exit();
    std::fill(std::begin(voice_samples), std::end(voice_samples), nullptr);
}

int f_sound_platform::open_reader(const char* name, MREADER** reader)
{
    *reader = nullptr;
    f_resource* file = new (std::nothrow) f_resource;
    if (file == nullptr)
        return result_out_of_memory;
    int result = file->open(name, resource_mode_read);
    if (result != result_ok) {
        delete file;
        return result;
    }
    int size = file->size();
    if (size < 0)
        size = 0;
    auto* record = new (std::nothrow) resource_reader{};
    auto* bytes = new (std::nothrow) unsigned char[size > 0 ? size : 1];
    if (record == nullptr || bytes == nullptr) {
        delete record;
        delete[] bytes;
        delete file;
        return result_out_of_memory;
    }
    result = size > 0 ? file->read(bytes, size) : result_ok;
    delete file;
    if (result != result_ok) {
        delete record;
        delete[] bytes;
        return result;
    }
    record->reader.Seek = reader_seek;
    record->reader.Tell = reader_tell;
    record->reader.Read = reader_read;
    record->reader.Get = reader_get;
    record->reader.Eof = reader_eof;
    record->bytes = bytes;
    record->size = size;
    record->position = 0;
    *reader = &record->reader;
    return result_ok;
}

void f_sound_platform::close_reader(MREADER* reader)
{
    if (reader == nullptr)
        return;
    resource_reader* record = record_of(reader);
    delete[] record->bytes;
    delete record;
}

void f_sound_platform::set_driver_setup(void (*register_drivers)(), const char* parameters)
{
    driver_registration = register_drivers;
    std::strncpy(driver_parameters, parameters != nullptr ? parameters : "", sizeof driver_parameters - 1);
    driver_parameters[sizeof driver_parameters - 1] = 0;
}

void f_sound_platform::choose_driver(const char* alias)
{
    chosen_alias = alias;
}
