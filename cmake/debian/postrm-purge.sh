# Purge also removes what `vexil probe --save` wrote as root: the folder of
# the models file and the added models' udev rule, whose going udev must
# hear of. Fixed paths only, under the root dpkg acts on ($DPKG_ROOT).
if [ "$1" = purge ]; then
    added_rule="$DPKG_ROOT/etc/udev/rules.d/71-vexil-added.rules"
    had_added_rule=no
    if [ -e "$added_rule" ] || [ -L "$added_rule" ]; then
        had_added_rule=yes
    fi
    rm -f "$added_rule"
    rm -rf "$DPKG_ROOT/etc/vexil"
    if [ "$had_added_rule" = yes ]; then
        reload_udev
    fi
fi
