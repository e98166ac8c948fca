/*
 * Draws one player as a stack of sprites: the photo at the bottom, the frame as button above it,
 * and the rank and status icons on top. init takes the photo from the texture cache or puts up a
 * default picture and asks the loader; showPhoto swaps the sprite when the answer comes.
 * m_bFetched records that this icon brought the texture in, and the destructor uses it to decide
 * whether to drop the cache entry.
 */
#include "lobby/ItemUserIcon.h"

#include <algorithm>
#include <cstdio>

#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/popup/PopupFrame.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/TextureCache.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

mp::RefPtr<CItemUserIcon> CItemUserIcon::create(const _tagNewUserListInfo& record, Callback callback) {
    return mp::createNode<CItemUserIcon>(record, std::move(callback));
}

CItemUserIcon::CItemUserIcon(const _tagNewUserListInfo& record, Callback callback)
    : m_tRecord(record), m_fnCallback(std::move(callback)) {
    // The name is a fixed 32-byte field; a zero in the last byte ends later string reads inside
    // it, even when the record filled the field completely.
    m_tRecord.m_szNickName[sizeof m_tRecord.m_szNickName - 1] = '\0';
}

CItemUserIcon::~CItemUserIcon() {
    // A texture that init found in the cache was put there by someone else and stays; one fetched
    // for this icon goes with it.
    if (m_bFetched) mp::TextureCache::instance().removeTextureForKey(GetProfilePhotoName(m_tRecord.m_llUserID, 1));
}

bool CItemUserIcon::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(SIZE, SIZE));
    const std::string key = GetProfilePhotoName(m_tRecord.m_llUserID, 1);
    mp::Texture* cached = mp::TextureCache::instance().getTextureForKey(key);
    auto photo = cached ? mp::Sprite::createWithTexture(cached) : mp::Sprite::create("userphoto_default.pvr.ccz");
    photo->setPosition(SIZE / 2, SIZE / 2);
    popup::ScaleLargerSideTo(photo.get(), PHOTO_SIDE);
    addChild(photo.get());
    m_pPhoto = photo.get();
    if (!cached) {
        // The loader holds the icon until the answer, not its children: a list rebuilt or left
        // meanwhile has cleared them (and the icon is no longer running).
        NetUtil::LoadImage(
            GetProfilePhotoURL(m_tRecord.m_llUserID, 1), key, this,
            [this](mp::Texture* texture) {
                if (isRunning()) showPhoto(texture);
            },
            false);
    }

    // The frame is the button: a tap on the photo opens the player's home page.
    auto frame = MenuItemImage_createWithSpriteFrameName("userlist_frame.pvr.ccz", [this](mp::MenuItem*) {
        // The callback gets the icon's own record by non-const reference, so a change it makes
        // stays in this icon.
        if (m_fnCallback) m_fnCallback(m_tRecord);
    });
    frame->setPosition(SIZE / 2, SIZE / 2);
    auto menu = mp::Menu::create({frame.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 1);

    char rank[48];
    // The rank is padded to two digits: rank 3 gives "user_level_ico03.pvr.ccz".
    std::snprintf(rank, sizeof rank, "user_level_ico%02d.pvr.ccz", calcRank(m_tRecord.m_llMoney));
    auto rankIcon = mp::Sprite::create(rank);
    rankIcon->setPosition(18, SIZE - 18);
    addChild(rankIcon.get(), 2);

    // A new photo goes before a new reply, so a player with both shows the photo icon.
    const char* status = m_tRecord.m_nNewPhoto > 0   ? "ico_photo.pvr.ccz"
                         : m_tRecord.m_nNewReply > 0 ? "ico_reply.pvr.ccz"
                                                     : "ico_on.pvr.ccz";
    auto statusIcon = mp::Sprite::create(status);
    statusIcon->setPosition(SIZE - 18, SIZE - 18);
    // Visibility hangs on the channel field alone: with 0 there, even a new photo shows no icon.
    statusIcon->setVisible(m_tRecord.m_nInChannel != 0);
    addChild(statusIcon.get(), 2);
    return true;
}

void CItemUserIcon::showPhoto(mp::Texture* texture) {
    // A failed load gives no texture, and the default picture stays.
    if (!texture || !m_pPhoto) return;
    m_bFetched = true;
    auto photo = mp::Sprite::createWithTexture(texture);
    photo->setPosition(SIZE / 2, SIZE / 2);
    popup::ScaleLargerSideTo(photo.get(), PHOTO_SIDE);
    m_pPhoto->removeFromParent();
    // Added at the default depth like the first photo, so the frame at 1 and the icons at 2 stay
    // above it.
    addChild(photo.get());
    m_pPhoto = photo.get();
}
