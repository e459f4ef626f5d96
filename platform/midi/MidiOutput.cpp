#include "platform/midi/MidiOutput.h"

#include "platform/midi/FluidSynthOutput.h"
#include "platform/settings/Settings.h"

#include <QFile>
#include <QtGlobal>

#include <mutex>

namespace platform {

namespace {

std::mutex g_outputMutex;
std::shared_ptr<MidiOutput> g_installed;
std::shared_ptr<FluidSynthOutput> g_synth;

}

std::shared_ptr<MidiOutput> defaultMidiOutput()
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    if (g_installed)
        return g_installed;
    // A synthesizer whose device was closed is heard nowhere: make a new one.
    if (!g_synth || !g_synth->attached()) {
        g_synth.reset();
        SoundDevice& device = sharedSoundDevice();
        if (!device.isOpen())
            return nullptr;
        const QString soundFont = Settings::value("SoundFont", "/usr/share/sounds/sf2/TimGM6mb.sf2").toString();
        try {
            g_synth = std::make_shared<FluidSynthOutput>(device, QFile::encodeName(soundFont).toStdString());
        } catch (const MidiDeviceError& e) {
            qWarning("No MIDI output: %s", e.what());
            return nullptr;
        }
    }
    return g_synth;
}

void setDefaultMidiOutput(std::shared_ptr<MidiOutput> output)
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    g_installed = std::move(output);
}

}
