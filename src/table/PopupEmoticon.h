#pragma once
// The table's emoticon popup: one button per picture of the equipped emoticon set. A button
// hands set x 100 + index to the table, which sends it as 10021.
#include <cstdint>
#include <functional>

#include "engine/core/Layer.h"

// Pictures in an emoticon set of the catalogue (set 0 and 3001..3005); a set that is not in
// the catalogue has the first set's size.
int EmoticonSetSize(int32_t setId);

class CPopupEmoticon : public mp::Layer {
public:
    CPopupEmoticon(int32_t setId, std::function<void(int32_t value)> onPick);
    bool init() override;
    // Grows in (0.5 s), stays 5 s and shrinks away.
    void openPopup();
    int32_t setId() const { return m_nSetId; }

private:
    void pick(int index);
    int32_t m_nSetId;
    std::function<void(int32_t)> m_fnPick;
    mp::Node* m_pBoard = nullptr;
};
