#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velor::test
{
/** What a program printed and how it ended. */
struct ProgramRun
{
    int exitCode = -1;
    juce::String out, err;

    /** Runs `program` with `arguments` in `folder` and waits for it. The child inherits this
        process's environment, so the test main's temporary home and XDG folders apply to it too.
        Its output streams go to files in a folder of their own, so they never show up among the
        files the program writes. */
    static ProgramRun run (const juce::File& program, const juce::StringArray& arguments, const juce::File& folder)
    {
        ProgramRun result;
        const juce::TemporaryFile outFile (".txt"), errFile (".txt");

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outFile.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errFile.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        std::vector<std::string> storage { program.getFullPathName().toStdString() };
        for (const auto& argument : arguments)
            storage.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& text : storage)
            argv.push_back (text.data());
        argv.push_back (nullptr);

        // posix_spawn has no working-folder action before glibc 2.29's non-portable one.
        const auto previous = juce::File::getCurrentWorkingDirectory();
        folder.setAsCurrentWorkingDirectory();
        pid_t child = 0;
        const auto spawned = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        previous.setAsCurrentWorkingDirectory();
        posix_spawn_file_actions_destroy (&actions);

        int status = 0;
        if (spawned && waitpid (child, &status, 0) == child && WIFEXITED (status))
            result.exitCode = WEXITSTATUS (status);

        result.out = outFile.getFile().loadFileAsString();
        result.err = errFile.getFile().loadFileAsString();
        return result;
    }
};
} // namespace velor::test
