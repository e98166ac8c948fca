// The seat photos: photos 1 to 3 of each seat come from the profile base address when the seat
// is shown. Photo 1 sits on the seat panel (and, for the other seat, in the banner); photos 2
// and 3 flash on the panel at a go, at a flip that missed and at a ppuk, and fill the photo
// frames of the waiting views. A photo that cannot be fetched: the default picture for photo 1,
// nothing for photos 2 and 3 (where they would show, nothing shows).
#include <algorithm>

#include "app/RoomRecords.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"
#include "table/GamePlay.h"

namespace {

constexpr float kPanelPhotoSide = 54.0f;
constexpr float kBannerPhotoSide = 43.0f;
constexpr float kFramePhotoHeight = 106.0f;
constexpr int kFlashTag = 7101;

void scaleLargerSideTo(mp::Sprite* sprite, float side) {
    const mp::Size size = sprite->getContentSize();
    const float larger = std::max(size.width, size.height);
    if (larger > 0) sprite->setScale(side / larger);
}

}  // namespace

mp::Texture* CGamePlay::seatPhoto(int seat, int n) const {
    if (seat < 0 || seat > 1 || n < 1 || n > 3) return nullptr;
    return g_STR_UserInRoom[seat].photoTexture[n - 1];
}

void CGamePlay::requestSeatPhotos(int seat) {
    const int64_t userId = g_STR_UserInRoom[seat].userId;
    for (auto& photo : g_STR_UserInRoom[seat].photoTexture) photo = nullptr;
    if (userId == 0 || userId == COMPUTER_USER_ID) {
        CallBackSeatPhoto(seat, 1, userId, nullptr);
        return;
    }
    for (int n = 1; n <= 3; ++n) {
        const std::string url = GetProfilePhotoURL(userId, n);
        NetUtil::LoadImage(
            url, NetUtil::ImageKeyFromUrl(url), this,
            [this, seat, n, userId](mp::Texture* texture) { CallBackSeatPhoto(seat, n, userId, texture); }, false);
    }
}

void CGamePlay::CallBackSeatPhoto(int seat, int n, int64_t userId, mp::Texture* texture) {
    if (g_STR_UserInRoom[seat].userId != userId) return;  // the seat changed hands meanwhile
    g_STR_UserInRoom[seat].photoTexture[n - 1] = texture;
    if (n != 1) return;
    // Photo 1, or the default picture in its place (kept out of the texture cache, so that a
    // later screen asks for the photo again).
    auto show = [texture](mp::Sprite* sprite, float side) {
        if (!sprite) return;
        if (texture)
            sprite->setTexture(texture);
        else
            sprite->setSpriteFrame(NetUtil::DEFAULT_PHOTO_FILE);
        scaleLargerSideTo(sprite, side);
    };
    show(m_pSeatPhoto[seat], kPanelPhotoSide);
    if (seat == 1) show(m_pBannerPhoto, kBannerPhotoSide);
}

void CGamePlay::flashSeatPhoto(int seat, int n, float seconds) {
    mp::Texture* texture = seatPhoto(seat, n);
    mp::Sprite* under = seat >= 0 && seat <= 1 ? m_pSeatPhoto[seat] : nullptr;
    if (!texture || !under) return;  // a missing photo is skipped
    if (mp::Node* earlier = under->getChildByTag(kFlashTag)) earlier->removeFromParent();
    auto photo = mp::Sprite::createWithTexture(texture);
    photo->setAnchorPoint(mp::Vec2(0, 0));
    photo->setTag(kFlashTag);
    // The photo covers the panel photo: its size in the panel photo's own units.
    const mp::Size size = photo->getContentSize();
    const float larger = std::max(size.width, size.height);
    const float underScale = under->getScaleX() > 0 ? under->getScaleX() : 1.0f;
    if (larger > 0) photo->setScale(kPanelPhotoSide / larger / underScale);
    under->addChild(photo.get(), 1);
    photo->runAction(mp::Sequence::create({mp::DelayTime::create(seconds), mp::RemoveSelf::create()}).get());
}

void CGamePlay::framedSeatPhoto(mp::Node* frame, int seat, int preferred) {
    if (!frame) return;
    mp::Texture* texture = seatPhoto(seat, preferred);
    if (!texture) texture = seatPhoto(seat, 1);
    auto photo = texture ? mp::Sprite::createWithTexture(texture) : mp::Sprite::create(NetUtil::DEFAULT_PHOTO_FILE);
    photo->setAnchorPoint(mp::Vec2(0, 0));
    photo->setPosition(8, 8);
    const float height = photo->getContentSize().height;
    if (height > 0) photo->setScale(kFramePhotoHeight / height);
    frame->addChild(photo.get());
}

mp::RefPtr<mp::Sprite> CGamePlay::pushPhoto() const {
    const int seat = seatOf(m_nPushUserId);
    mp::Texture* texture = seatPhoto(seat, 2);
    if (!texture) texture = seatPhoto(seat, 1);
    if (!texture) return {};
    return mp::Sprite::createWithTexture(texture);
}

void CGamePlay::requestInviteePhoto() {
    const int64_t invitee = g_STR_UserInRoom[1].userId;
    const std::string url = GetProfilePhotoURL(invitee, 1);
    NetUtil::LoadImage(
        url, GetProfilePhotoName(invitee, 1), this,
        [this](mp::Texture* texture) {
            if (!texture || !m_pInvitePhoto) return;  // the default picture stays
            m_pInvitePhoto->setTexture(texture);
            scaleLargerSideTo(m_pInvitePhoto, kFramePhotoHeight);
        },
        false);
}
