// Where the generated files go, and the record of what was written (files and atlas frames), so
// that the run can prove at its end that every name the game asks for exists.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Raster.h"

namespace assetgen {

struct Frame {
    std::string name;
    Image image;
};

class Output {
public:
    explicit Output(std::filesystem::path root) : m_root(std::move(root)) {}

    void png(const std::string& name, const Image& image);
    void jpg(const std::string& name, const Image& image, int quality = 86);
    void text(const std::string& name, const std::string& bytes);
    void binary(const std::string& name, const std::vector<uint8_t>& bytes);
    void copy(const std::string& name, const std::filesystem::path& from);
    // `plistName` is the name the game loads ("popup/hieuung.plist"); written as NAME.atlas.json
    // beside its texture NAME.png. Frames are packed in rows no wider than maxWidth. Trimmed, each
    // frame's picture is stored without its clear margins, with where it lies in the whole frame
    // (for frames that only sprites show: a nine-slice needs the whole picture).
    void atlas(const std::string& plistName, const std::vector<Frame>& frames, int maxWidth = 2048,
               bool trim = false);

    const std::filesystem::path& root() const { return m_root; }
    // Everything written so far: file names, and frame name -> atlas name.
    std::vector<std::string> files() const;
    std::map<std::string, std::string> frames() const;
    uint64_t bytesWritten() const;

private:
    void record(const std::string& name, size_t size);
    std::filesystem::path prepare(const std::string& name);

    std::filesystem::path m_root;
    mutable std::mutex m_lock;
    std::vector<std::string> m_files;
    std::map<std::string, std::string> m_frames;
    uint64_t m_bytes = 0;
};

}  // namespace assetgen
