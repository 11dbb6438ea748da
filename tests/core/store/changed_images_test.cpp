// The transaction's images by record number, through the change from a hash of a few records
// to pages of many and into a temporary file: every slot keeps its bytes, erased records are
// gone, and the records come back ascending.
#include "core/store/changed_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

using wz::store::ChangedImages;

TEST(ChangedImages, SlotsKeepTheirBytesAsTheMapGrowsAndSpills) {
    for (const size_t threshold : {size_t(64) << 20, size_t(0)}) {
        SCOPED_TRACE(threshold ? "in memory" : "spilled");
        ChangedImages images;
        images.setSpillThreshold(threshold);
        images.setSlotSize(37);
        std::map<uint32_t, uint8_t> model; // record -> the byte its slot is filled with
        std::mt19937 rng(3);
        auto check = [&] {
            ASSERT_EQ(images.size(), model.size());
            for (const auto& [recno, fill] : model) {
                const uint8_t* p = images.find(recno);
                ASSERT_NE(p, nullptr) << recno;
                ASSERT_TRUE(p[0] == fill && p[36] == fill) << recno;
            }
            std::vector<uint32_t> want;
            for (const auto& [recno, fill] : model) want.push_back(recno);
            ASSERT_EQ(images.recnos(), want);
        };
        // Scattered over twenty million records, past the number the hash keeps.
        for (int i = 0; i < 90000; ++i) {
            const uint32_t recno = uint32_t(rng() % 20000000) + 1;
            if (model.count(recno)) {
                images.erase(recno);
                model.erase(recno);
                EXPECT_FALSE(images.contains(recno));
                continue;
            }
            uint8_t* p = images.add(recno);
            ASSERT_EQ(p[0], 0); // a slot taken again after an erase starts zeroed too
            const uint8_t fill = uint8_t(1 + recno % 251);
            std::memset(p, fill, 37);
            model[recno] = fill;
            if (i == 1000) {
                ASSERT_NO_FATAL_FAILURE(check());
            }
        }
        ASSERT_NO_FATAL_FAILURE(check());
        EXPECT_EQ(images.spilled(), threshold == 0);
        images.clear();
        EXPECT_TRUE(images.empty());
        EXPECT_EQ(images.find(model.begin()->first), nullptr);
    }
}
