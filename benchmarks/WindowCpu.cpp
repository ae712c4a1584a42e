#include "hosting/HostedPlugin.h"

#include "BenchmarkSignals.h"
#include "support/MessagePump.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// Prints how much CPU the message thread of a host spends per second while the plug-in's editor
// is open in a real window and pink noise plays through the plug-in in real time: each VST3
// bundle given (this build's by default) is loaded through JUCE's hosting, its editor is opened at
// the host's content scale (IPlugViewContentScaleSupport, which is where a JUCE plug-in on Linux
// takes its scale from) with the number of bands set, and the host's message loop runs for a while
// after a warm-up. Everything the window costs on that thread is counted: the plug-in's display
// frames and timers, JUCE's repaint bookkeeping and software rendering, the image handed to the X
// server and the event handling. The windows live on a private Xvfb that the program starts.
// Bundles are timed interleaved, round after round, so that the machine's load falls on all of
// them alike; the table gives medians and the median ratio of each bundle to the first.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr const char* childMarker = "FERVO_WINDOW_CPU_CHILD";
constexpr int screenWidth = 2560, screenHeight = 1600;

struct Options
{
    std::vector<juce::File> bundles;
    std::vector<float> scales { 1.0f, 2.0f };
    std::vector<int> bands { 1, 5 };
    double seconds = 4.0, warmUp = 2.0;
    int rounds = 5;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** The calling thread's CPU time in the kernel, in seconds. */
double threadSystemSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

double wallSeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

/** Runs the message loop as a host's would, sleeping until the next event, for `seconds`. */
void runMessageLoop (double seconds)
{
    const auto end = wallSeconds() + seconds;
    while (wallSeconds() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Plays a loop of stereo pink noise through a processor in real time, one block every
    blockSize / sampleRate seconds on its own thread, as an audio device would. */
class RealTimePlayer
{
public:
    explicit RealTimePlayer (juce::AudioProcessor& processorToPlay)
        : processor (processorToPlay)
        , thread ([this]
                  { play(); })
    {
    }

    ~RealTimePlayer()
    {
        running = false;
        thread.join();
    }

    int lateBlocks() const noexcept { return late; }

private:
    void play()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
        auto deadline = std::chrono::steady_clock::now();
        int offset = 0;
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, noise, ch, offset, blockSize);
            offset = (offset + blockSize) % (noise.getNumSamples() - blockSize);
            processor.processBlock (buffer, midi);
            midi.clear();

            deadline += period;
            const auto now = std::chrono::steady_clock::now();
            if (now > deadline + period)
            {
                ++late;
                deadline = now;
            }
            std::this_thread::sleep_until (deadline);
        }
    }

    juce::AudioProcessor& processor;
    const juce::AudioBuffer<float> noise = velor::bench::pinkNoise (2, (int) (10.0 * sampleRate), 0.25f);
    std::atomic<bool> running { true };
    int late = 0;
    std::thread thread;
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

struct Hosted
{
    juce::File bundle;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

struct Measurement
{
    double milliseconds = 0.0, systemMilliseconds = 0.0;
    int width = 0, height = 0, lateBlocks = 0;
};

/** Opens the editor at `scale` with `bands` bands while noise plays, and times the message thread
    after the warm-up. */
Measurement measure (Hosted& hosted, float scale, int bands, const Options& options)
{
    auto& plugin = *hosted.plugin;
    if (auto* parameter = parameterNamed (plugin, "Bands"))
        parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (bands)));

    Measurement result;
    RealTimePlayer player (plugin);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return result;
        editor->setScaleFactor (scale);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoop (options.warmUp);

        const auto cpuStart = threadCpuSeconds();
        const auto systemStart = threadSystemSeconds();
        const auto wallStart = wallSeconds();
        runMessageLoop (options.seconds);
        const auto wall = wallSeconds() - wallStart;
        result.milliseconds = 1000.0 * (threadCpuSeconds() - cpuStart) / wall;
        result.systemMilliseconds = 1000.0 * (threadSystemSeconds() - systemStart) / wall;
        result.width = editor->getWidth();
        result.height = editor->getHeight();
    }
    // The window's last callbacks run before the player stops.
    runMessageLoop (0.2);
    result.lateBlocks = player.lateBlocks();
    return result;
}

/** Keeps the pointer in a corner of the screen, away from every window, so that no run hovers. */
void parkPointer()
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screenWidth - 1, screenHeight - 1);
        XSync (display, False);
        XCloseDisplay (display);
    }
}

std::vector<float> floatList (const juce::String& text)
{
    std::vector<float> values;
    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
        values.push_back (item.getFloatValue());
    return values;
}

std::optional<Options> parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto hasValue = i + 1 < argc;
        if (argument == "--seconds" && hasValue)
            options.seconds = juce::String (argv[++i]).getDoubleValue();
        else if (argument == "--warm-up" && hasValue)
            options.warmUp = juce::String (argv[++i]).getDoubleValue();
        else if (argument == "--rounds" && hasValue)
            options.rounds = juce::String (argv[++i]).getIntValue();
        else if (argument == "--scales" && hasValue)
            options.scales = floatList (argv[++i]);
        else if (argument == "--bands" && hasValue)
        {
            options.bands.clear();
            for (auto value : floatList (argv[++i]))
                options.bands.push_back (juce::roundToInt (value));
        }
        else if (argument.startsWith ("--"))
            return std::nullopt;
        else
            options.bundles.push_back (juce::File::getCurrentWorkingDirectory().getChildFile (argument));
    }
    if (options.bundles.empty())
        options.bundles.push_back (juce::File (VELOR_VST3_BUNDLE));
    if (options.seconds <= 0.0 || options.warmUp < 0.0 || options.rounds < 1 || options.scales.empty() || options.bands.empty())
        return std::nullopt;
    return options;
}

int runBenchmark (const Options& options)
{
    juce::ScopedJuceInitialiser_GUI gui;
    parkPointer();

    std::vector<Hosted> hosted;
    for (const auto& bundle : options.bundles)
    {
        juce::String error;
        auto plugin = velor::hosting::HostedPlugin::load (bundle, sampleRate, blockSize, error);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "fervo_window_cpu: %s\n", error.toRawUTF8());
            return 1;
        }
        velor::hosting::HostedPlugin::prepareWithLatency (*plugin, sampleRate, blockSize);
        hosted.push_back ({ bundle, std::move (plugin) });
    }

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    std::printf ("Display    Xvfb %d x %d, %.0f Hz as JUCE reads it (100 Hz when the server names none)\n",
                 screenWidth,
                 screenHeight,
                 display != nullptr ? display->verticalFrequencyHz.value_or (0.0) : 0.0);
    std::printf ("Audio      stereo pink noise at -12 dBFS peak, %d-sample blocks at %.0f Hz, in real time\n", blockSize, sampleRate);
    std::printf ("Method     %d rounds; in each, every setting opens each bundle's editor, plays %.1f s, then\n"
                 "           times the message thread's CPU over %.1f s; bundles alternate their order\n",
                 options.rounds,
                 options.warmUp,
                 options.seconds);
    for (size_t b = 0; b < hosted.size(); ++b)
        std::printf ("Bundle %zu   %s\n", b + 1, hosted[b].bundle.getFullPathName().toRawUTF8());
    std::fflush (stdout);

    struct Setting
    {
        float scale;
        int bands;
        std::vector<std::vector<double>> times, systemTimes;
        std::vector<Measurement> last;
        int late = 0;
    };
    std::vector<Setting> settings;
    for (auto scale : options.scales)
        for (auto bands : options.bands)
            settings.push_back ({ scale, bands, std::vector<std::vector<double>> (hosted.size()), std::vector<std::vector<double>> (hosted.size()), std::vector<Measurement> (hosted.size()) });

    for (int round = 0; round < options.rounds; ++round)
    {
        for (auto& setting : settings)
            for (size_t k = 0; k < hosted.size(); ++k)
            {
                const auto b = (k + (size_t) round) % hosted.size();
                const auto m = measure (hosted[b], setting.scale, setting.bands, options);
                setting.times[b].push_back (m.milliseconds);
                setting.systemTimes[b].push_back (m.systemMilliseconds);
                setting.last[b] = m;
                setting.late += m.lateBlocks;
            }
        std::fprintf (stderr, "round %d of %d done\n", round + 1, options.rounds);
    }

    std::printf ("\nMessage thread CPU, ms per second of playing (medians)\n\n");
    std::printf ("%-20s", "Setting");
    for (size_t b = 0; b < hosted.size(); ++b)
        std::printf ("  bundle %zu", b + 1);
    for (size_t b = 1; b < hosted.size(); ++b)
        std::printf ("  %zu / 1", b + 1);
    std::printf ("  window (bundle 1)  late blocks  of which in the kernel\n");
    for (const auto& setting : settings)
    {
        const auto name = juce::String (juce::roundToInt (setting.scale * 100.0f)) + " %, " + juce::String (setting.bands) + (setting.bands == 1 ? " band" : " bands");
        std::printf ("%-20s", name.toRawUTF8());
        for (const auto& times : setting.times)
            std::printf ("  %8.1f", median (times));
        for (size_t b = 1; b < hosted.size(); ++b)
        {
            std::vector<double> ratios;
            for (size_t r = 0; r < setting.times[b].size(); ++r)
                ratios.push_back (setting.times[b][r] / setting.times[0][r]);
            std::printf ("  %5.2f", median (ratios));
        }
        std::printf ("  %5d x %-5d       %-11d ", setting.last[0].width, setting.last[0].height, setting.late);
        for (const auto& times : setting.systemTimes)
            std::printf ("  %5.1f", median (times));
        std::printf ("\n");
    }
    if (hosted.size() > 1)
        std::printf ("\nA ratio is the median over the rounds of each round's time against bundle 1's.\n");
    return 0;
}

/** Starts a private Xvfb and runs this program again on it, so that JUCE and the code that
    readies a bare server for it see that display from the start. */
int runOnPrivateServer (char** argv)
{
    int pipeFds[2];
    if (pipe (pipeFds) != 0)
        return 1;
    const auto screen = std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + "x24";
    const auto fd = std::to_string (pipeFds[1]);
    std::vector<std::string> serverArguments { "Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp" };
    std::vector<char*> serverArgv;
    for (auto& argument : serverArguments)
        serverArgv.push_back (argument.data());
    serverArgv.push_back (nullptr);

    pid_t server = 0;
    if (posix_spawnp (&server, "Xvfb", nullptr, nullptr, serverArgv.data(), environ) != 0)
    {
        std::fprintf (stderr, "fervo_window_cpu: cannot start Xvfb\n");
        return 1;
    }
    close (pipeFds[1]);
    char number[16] {};
    const auto length = read (pipeFds[0], number, sizeof (number) - 1);
    close (pipeFds[0]);
    if (length <= 0)
    {
        std::fprintf (stderr, "fervo_window_cpu: Xvfb did not start\n");
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
        return 1;
    }

    setenv ("DISPLAY", (":" + juce::String (number).trim()).toRawUTF8(), 1);
    setenv (childMarker, "1", 1);
    pid_t child = 0;
    auto status = 1;
    if (posix_spawn (&child, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0)
        waitpid (child, &status, 0);
    kill (server, SIGTERM);
    waitpid (server, nullptr, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    if (! options)
    {
        std::fprintf (stderr, "usage: fervo_window_cpu [--seconds S] [--warm-up S] [--rounds N] [--scales 1,2] [--bands 1,5] [BUNDLE.vst3...]\n");
        return 2;
    }
    if (std::getenv (childMarker) == nullptr)
        return runOnPrivateServer (argv);
    return runBenchmark (*options);
}
