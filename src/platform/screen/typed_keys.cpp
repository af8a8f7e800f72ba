/*
 * Maps one typed character to a console key, control characters first and the code page after
 * them.
 */
#include "platform/screen/typed_keys.h"

#include "platform/cp437.h"
#include "platform/screen/front_end.h"

int KeyOfTypedCharacter(char32_t character) {
    switch (character) {
        case 3:
            return kKeyBreak;
        case 8:
        case 127:
            return kKeyBackspace;
        case 10:
        case 13:
            return kKeyEnter;
        case 27:
            return kKeyEscape;
        default:
            break;
    }
    const int byte = Cp437ByteOf(character);
    // Below 32 nothing passes, so no other control code becomes a key.
    return byte >= 32 ? byte : kKeyIgnored;
}
