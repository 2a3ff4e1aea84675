// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop keyring behind a loadable module of its own, zefrun-keyring.so: what links the
// core links no QtKeychain, so a server installs the console tools without a keyring and the
// GUI libraries a keyring brings. src/core/key/KeyringKey.cpp loads the module at first use.
// Each call waits, processing the calling thread's events, until the keyring answers; it
// reports through its result and hands any text to sink (the item's text on success, the
// message that says what failed otherwise). Nothing is thrown across this boundary.
#include <cstddef>

extern "C" {

enum ZefrunKeyringStatus { ZefrunKeyringOk, ZefrunKeyringNoSuchItem, ZefrunKeyringUnreachable };

typedef void (*ZefrunKeyringSink)(void* context, const char* text, std::size_t size);

// The item of service; on success sink receives its text.
int zefrun_keyring_read(const char* service, const char* item, ZefrunKeyringSink sink, void* context);
// The attributes that name the store an item belongs to, beside QtKeychain's own.
inline constexpr char kKeyringStoreAttribute[] = "store";
inline constexpr char kKeyringStoreIdAttribute[] = "store-id";

// Stores text (size bytes) as the item of service, replacing one of that id, labelled
// with the store's path and carrying it and the store's id as attributes.
int zefrun_keyring_write(const char* service, const char* item, const char* text, std::size_t size,
                         const char* storePath, const char* storeId, ZefrunKeyringSink sink, void* context);
// The ids of the items of service that carry storePath and storeId, one a line.
int zefrun_keyring_items(const char* service, const char* storePath, const char* storeId,
                         ZefrunKeyringSink sink, void* context);
// Removes the item of service.
int zefrun_keyring_delete(const char* service, const char* item, ZefrunKeyringSink sink, void* context);
}
