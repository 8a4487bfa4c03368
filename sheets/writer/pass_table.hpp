#pragma once
// The fixed sequence of post-processing steps that runs over the written package, each with the
// test that gives it work. Tests are evaluated once, from the model and what the library could
// not write, before the package is unpacked.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/writer/library.hpp"

#include <expected>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {

class PackageEntries;

using StepEdit = std::expected<void, PostProcessError> (*)(PackageEntries&, const Workbook&, const LibraryPatches&);
using StepTest = bool (*)(const Workbook&, const LibraryPatches&);

struct SaveStep {
    std::string_view name;
    StepTest has_work;
    StepEdit edit;  // null while the step's edit is not built: it then never unpacks the package
};

// In execution order.
const std::vector<SaveStep>& save_steps();

// The steps that run for this workbook, in order.
std::vector<const SaveStep*> steps_with_work(const Workbook& workbook, const LibraryPatches& patches);

}  // namespace ondrel::sheets::writer
