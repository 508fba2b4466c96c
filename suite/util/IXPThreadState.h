#pragma once

#include "util/Code39.h"
#include "util/HexRoutines.h"

#include <memory>
#include <optional>
#include <unordered_set>

class clsStrAppend;

// What the utility objects of one thread share. Every thread has its own, so
// no locks are needed; an IXP object is used only by the thread that made it.
struct IXPThreadState {
    static IXPThreadState& current();

    IXPThreadState();
    ~IXPThreadState();

    std::unique_ptr<HexRoutines> hexRoutines;       // built by every new IXP object
    std::optional<Code39::PatternTable> barcodeTable;
    std::unordered_set<const void*> barcodeTableBuilders; // objects that have built it
    std::unique_ptr<clsStrAppend> builder;           // made by the first StrAppendX
    bool listingInProgress = false;                  // a folder listing runs; clearing it stops the listing
    bool numberWordsSpoken = false;                  // xTerbilang has produced a number word

    // The barcode table, built by `object`.
    void buildBarcodeTable(const void* object);
    // Called when an IXP object ends: drops what the thread's objects made on
    // demand, and the barcode table when that object has built it.
    void objectEnded(const void* object);
};
