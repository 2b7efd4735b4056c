/*
 * Implements the allocator on malloc. Callers get payload pointers, and headerOf steps back one
 * header to reach a block's chain link. Blocks from MAPIAllocateMore hang on the parent's chain,
 * which MAPIFreeBuffer walks.
 */
#include "platform/mapi/mapi.h"

#include <cstdlib>
#include <new>

// Each buffer starts with a header that chains the blocks allocated "more" onto it, so that
// one MAPIFreeBuffer releases them all, as MAPI callers expect.
namespace {

// The alignment makes the header size a multiple of the maximum alignment, so the payload that
// follows keeps malloc's alignment for any type.
struct alignas(std::max_align_t) BlockHeader {
    BlockHeader* next = nullptr;
};

BlockHeader* allocateBlock(ULONG size) {
    void* memory = std::malloc(sizeof(BlockHeader) + size);
    if (memory == nullptr)
        return nullptr;
    // Placement new starts the header's lifetime with an empty chain.
    return new (memory) BlockHeader{};
}

BlockHeader* headerOf(void* buffer) {
    return static_cast<BlockHeader*>(buffer) - 1;
}

void* payloadOf(BlockHeader* header) {
    return header + 1;
}

} // namespace

HRESULT MAPIAllocateBuffer(ULONG size, void** buffer) {
    if (buffer == nullptr)
        return MAPI_E_INVALID_PARAMETER;
    BlockHeader* header = allocateBlock(size);
    *buffer = header == nullptr ? nullptr : payloadOf(header);
    return header == nullptr ? MAPI_E_NOT_ENOUGH_MEMORY : S_OK;
}

HRESULT MAPIAllocateMore(ULONG size, void* parent, void** buffer) {
    if (buffer == nullptr || parent == nullptr)
        return MAPI_E_INVALID_PARAMETER;
    BlockHeader* header = allocateBlock(size);
    if (header == nullptr) {
        *buffer = nullptr;
        return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    BlockHeader* root = headerOf(parent);
    // The new block goes right after the parent's header, which costs constant time; order is
    // irrelevant because the whole chain is freed at once.
    header->next = root->next;
    root->next = header;
    *buffer = payloadOf(header);
    return S_OK;
}

ULONG MAPIFreeBuffer(void* buffer) {
    // MAPIFreeBuffer returns 0 in every case, including a null buffer.
    if (buffer == nullptr)
        return 0;
    BlockHeader* header = headerOf(buffer);
    while (header != nullptr) {
        // The link is read before the block is freed.
        BlockHeader* next = header->next;
        header->~BlockHeader();
        std::free(header);
        header = next;
    }
    return 0;
}
