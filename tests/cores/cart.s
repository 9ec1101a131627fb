; The test cartridge: a 128 KiB HiROM cartridge with 8 KiB battery RAM, like the game's. Its
; reset code copies the generated data from bank C1 into work RAM from 7E:0000 on with one
; block move, and idles. No stack, no interrupts: the console starts with them off.
.p816
.smart -

.segment "CODE"
reset:
        sei
        clc
        xce                     ; native mode
        rep #$30                ; 16-bit accumulator and index registers
        .a16
        .i16
        lda #data_end - data - 1  ; as many bytes as work.bin holds
        ldx #.loword(data)
        ldy #$0000
        mvn #^data, #$7E        ; from the data's bank to work RAM's first bank
idle:
        bra idle

.segment "HEADER"               ; 00:FFC0
        .byte "TESSARIL TEST CART   "      ; 21 characters
        .byte $21               ; HiROM
        .byte $02               ; ROM, RAM and battery (make_cart sets it for each size)
        .byte $07               ; ROM of 128 KiB
        .byte $03               ; battery RAM of 8 KiB, 1 KiB << 3 (likewise)
        .byte $01               ; region
        .byte $00               ; maker
        .byte $00               ; version
        .word $FFFF, $0000      ; checksum complement and checksum, set by make_cart
        ; native mode vectors at 00:FFE0: -, -, COP, BRK, ABORT, NMI, -, IRQ
        .word 0, 0, idle, idle, idle, idle, 0, idle
        ; emulation mode vectors at 00:FFF0: -, -, COP, -, ABORT, NMI, RESET, IRQ/BRK
        .word 0, 0, idle, 0, idle, idle, reset, idle

.segment "DATA"                 ; C1:0000
data:
        .incbin "work.bin"
data_end:
