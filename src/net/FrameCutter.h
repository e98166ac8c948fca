#pragma once
// The receive side of the framing: the bytes received on a connection and not yet consumed,
// cut into whole frames. The frame length is 16 + the body length of the first four
// buffered bytes; a frame is handed on once all its bytes are buffered. The buffer has
// `capacity` bytes and one of them is never filled, so a header announcing a longer frame
// than capacity - 1 can never be completed: the connection has to end.
#include <cstddef>
#include <cstdint>
#include <memory>

class FrameCutter {
public:
    enum class Result {
        NeedMore,  // every complete frame was handed on; waiting for more bytes
        Stopped,   // the receiver asked to stop (the connection was closed meanwhile)
        TooLong,   // a header announces a frame that cannot fit: end the connection
    };

    explicit FrameCutter(size_t capacity);

    // Where the next receive writes, and how much it may write.
    char* writePtr() { return m_pBuffer.get() + m_nBuffered; }
    size_t writable() const { return m_nCapacity - m_nBuffered - 1; }

    // Takes `received` bytes written at writePtr() and hands every complete frame to
    // `deliver(const char* frame, size_t length)` in order; deliver returns false to stop.
    template <class Deliver>
    Result commit(size_t received, Deliver&& deliver) {
        m_nBuffered += received;
        size_t start = 0;
        Result result = Result::NeedMore;
        for (;;) {
            const size_t left = m_nBuffered - start;
            if (left < kHeaderSize) break;
            const uint64_t frameLength = frameLengthAt(start);
            if (frameLength > maxFrameLength()) {
                result = Result::TooLong;
                break;
            }
            if (left < frameLength) break;
            const char* frame = m_pBuffer.get() + start;
            start += static_cast<size_t>(frameLength);
            if (!deliver(frame, static_cast<size_t>(frameLength))) {
                result = Result::Stopped;
                break;
            }
        }
        consume(start);
        return result;
    }

    size_t buffered() const { return m_nBuffered; }
    size_t maxFrameLength() const { return m_nCapacity - 1; }

private:
    static constexpr size_t kHeaderSize = 16;
    uint64_t frameLengthAt(size_t start) const;
    void consume(size_t count);  // drops `count` bytes from the front

    size_t m_nCapacity;
    std::unique_ptr<char[]> m_pBuffer;
    size_t m_nBuffered = 0;
};
