#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The built Standalone started as a user starts it, with a drum file on the command line, in a home
// of its own: once with no audio device at all, once with ALSA's null device, which takes blocks as
// fast as they come.
namespace
{
namespace fs = std::filesystem;

void writeClicks(const fs::path& file, int sampleRate, int seconds)
{
    std::vector<int16_t> samples((size_t) (2 * sampleRate * seconds), 0);
    for (size_t i = 0; i < samples.size() / 2; ++i)
    {
        const double t = std::fmod((double) i / sampleRate, 0.5);
        const auto v = (int16_t) (12000.0 * std::exp(-t * 30.0) * std::sin(2.0 * M_PI * 60.0 * t));
        samples[2 * i] = samples[2 * i + 1] = v;
    }
    std::ofstream out(file, std::ios::binary);
    const auto put32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = (uint32_t) (samples.size() * 2);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32((uint32_t) sampleRate);
    put32((uint32_t) sampleRate * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(StandaloneApp, StartsWithoutADeviceAndRemembersItsFile)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    for (const bool nullDevice : {false, true})
    {
        SCOPED_TRACE(nullDevice ? "ALSA null device" : "no audio device");
        const auto home = fs::temp_directory_path() / ("wump-standalone-home-" + std::to_string(getpid()) +
                                                       (nullDevice ? "-null" : "-none"));
        fs::remove_all(home);
        fs::create_directories(home);
        // No device: the default PCM names a card that is not there.
        std::ofstream(home / ".asoundrc")
            << (nullDevice ? "pcm.!default { type null }\n" : "pcm.!default { type hw card 99 }\n");
        const auto drums = home / "room mics.wav";
        writeClicks(drums, 48000, 3);
        const auto settings = home / ".config" / "Wump" / "Wump.settings";

        const std::string homeVariable = "HOME=" + home.string();
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("HOME=", 0) != 0 && std::string(*e).rfind("XDG_", 0) != 0)
                env.push_back(*e);
        env.push_back(const_cast<char*>(homeVariable.c_str()));
        env.push_back(nullptr);
        std::string program = WUMP_STANDALONE_BINARY, argument = drums.string();
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data()), 0);

        // The settings are written about two seconds after the file is in.
        bool remembered = false, alive = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!remembered && alive && std::chrono::steady_clock::now() < until)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            remembered = fs::exists(settings) && contents(settings).find(drums.string()) != std::string::npos;
            int status = 0;
            alive = waitpid(pid, &status, WNOHANG) == 0;
        }
        EXPECT_TRUE(alive);
        EXPECT_TRUE(remembered);
        if (alive)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(home);
    }
}
