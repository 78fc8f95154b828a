/*
 * Wraps the file dialogs and the reading and writing of the processor's state block. save takes
 * the state from the processor and writes it with SafeFileWriter. load reads a file only while it
 * is under the size limit and hands the bytes to the processor.
 */
#include "StateFiles.h"
#include "presets/SafeFileWriter.h"
#include "presets/UserPresetLibrary.h"
#include "processor/MariveltAudioProcessor.h"

namespace StateFiles
{
std::unique_ptr<juce::FileChooser> createChooser (bool isSave)
{
    return std::make_unique<juce::FileChooser> (isSave ? saveTitle : "Load Marivelt state",
                                                juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                "*.mariveltstate", true, false, nullptr);
}

juce::String saveFailedMessage (const juce::File& file)
{
    // The curly quotes are written as escapes and decoded as UTF-8, so they survive whatever the
    // source encoding is.
    return juce::String::fromUTF8 ("Could not save \u201c") + file.getFileName() + juce::String::fromUTF8 ("\u201d.");
}

int chooserFlags (bool isSave)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    // Only saving asks before it overwrites a file.
    return isSave ? Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting
                  : Flags::openMode | Flags::canSelectFiles;
}

bool save (MariveltAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Temporary files left in the target folder are removed before the new write.
    SafeFileWriter::removeStaleTemporaryFiles (file.getParentDirectory());
    return SafeFileWriter::write (file, state.getData(), state.getSize()).wasOk();
}

// When the file cannot be read or is too large, the processor's state is left as it was and
// nothing is reported.
void load (MariveltAudioProcessor& processor, const juce::File& file)
{
    // Sized before it is read: a huge file picked by mistake must not be pulled into memory.
    if (const auto state = UserPresetLibrary::readSmallRegularFileBytes (file, maximumSize - 1))
        processor.setStateInformation (state->getData(), static_cast<int> (state->getSize()));
}
} // namespace StateFiles
