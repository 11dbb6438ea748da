#pragma once
// Delivery of the settlement files to a CD through the writer program: the files are put into
// the main directory under their drive names, the writer is started and watched through the
// lock on its program file, and the files are removed again. Success needs the writer's own
// word that the disc holds both files.
#include "settlement/delivery.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace wz::settlement {

struct CdWriter {
    std::filesystem::path program; // createcd
    std::filesystem::path mainDir; // where the files go meanwhile, the writer's working folder
    std::chrono::milliseconds interval{5000};
    std::chrono::milliseconds timeout{300000};
};

struct CdTarget {
    std::string drive; // what follows "-r:": the drive letter, a device or a folder
    // Whether the disc holds nothing yet.
    std::function<bool()> empty;
    bool image = false; // drive is a folder the user chose for an ISO image
};

// "CD írás indul...." is shown through `started` once the files are ready for the writer.
bool deliverToCd(const CdWriter& writer, const CdTarget& target, const SettlementOutput& out,
                 const DeliveryContext& ctx, const std::function<void()>& started = {});

// Whether the writer still holds its program file.
bool writerBusy(const std::filesystem::path& program);

} // namespace wz::settlement
