#pragma once
// The entry condition of a stake channel (message popup 22): which money the channel admits
// and which ranks usually play there.
namespace mp {
class Node;
}

// The ranks shown for channel `index`: `count` ranks from `first` (count 0: none).
struct ChannelRankSpan {
    int first;
    int count;
};
ChannelRankSpan ChannelEntryRanks(int index);

// Fills a message-popup board for channel `index` (0..7). Another index shows the title only
// (one log line).
void BuildChannelEntry(mp::Node* board, int index);
