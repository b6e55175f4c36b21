'''NetworkManager with dial-up connections that go through their states.

Built on python3-dbusmock's networkmanager template. ActivateConnection makes an active connection in
the "activating" state; the test moves it on with SetActiveState and SetDeviceState, as the daemon
would while a PPP link comes up. DeactivateConnection ends it at once unless told to fail.
'''

import uuid

import dbus
import dbusmock
from dbusmock import MOCK_IFACE
from gi.repository import GLib

# The stock template's names, methods and load(); BUS_NAME, MAIN_OBJ and SYSTEM_BUS come with them.
from dbusmock.templates.networkmanager import *  # noqa: F401,F403 pylint: disable=wildcard-import
from dbusmock.templates import networkmanager as stock

ACTIVE_IFACE = 'org.freedesktop.NetworkManager.Connection.Active'
ACTIVATING = 1
DEACTIVATED = 4


def load(mock, parameters):
    stock.load(mock, parameters)
    manager = dbusmock.get_object(stock.MANAGER_OBJ)
    manager.refuse_activation = None
    manager.refuse_deactivation = None
    manager.AddMethod(stock.MANAGER_IFACE, 'ActivateConnection', 'ooo', 'o',
                      'ret = self.dialup_activate(self, args[0], args[1])')
    manager.AddMethod(stock.MANAGER_IFACE, 'DeactivateConnection', 'o', '',
                      'self.dialup_deactivate(self, args[0])')
    manager.dialup_activate = dialup_activate
    manager.dialup_deactivate = dialup_deactivate


def dialup_activate(manager, conn, dev):
    if manager.refuse_activation:
        raise dbus.exceptions.DBusException(manager.refuse_activation,
                                            name='org.freedesktop.NetworkManager.PermissionDenied')
    if conn not in dbusmock.get_object(stock.SETTINGS_OBJ).Get(stock.SETTINGS_IFACE, 'Connections'):
        raise dbus.exceptions.DBusException(f'Connection {conn} is not known',
                                            name='org.freedesktop.NetworkManager.UnknownConnection')
    active = manager.Get(stock.MANAGER_IFACE, 'ActiveConnections')
    count = 0
    while dbus.ObjectPath(f'/org/freedesktop/NetworkManager/ActiveConnection/{count}') in active:
        count += 1
    devices = [] if str(dev) == '/' else [str(dev)]
    return dbus.ObjectPath(AddActiveConnection(manager, devices, conn, '/', str(count), ACTIVATING))


def dialup_deactivate(manager, path):
    if manager.refuse_deactivation:
        reason, go_after_ms = manager.refuse_deactivation
        if go_after_ms >= 0:
            GLib.timeout_add(go_after_ms, lambda: remove_active(manager, path) and False)
        raise dbus.exceptions.DBusException(reason, name='org.freedesktop.NetworkManager.Failed')
    if path not in manager.Get(stock.MANAGER_IFACE, 'ActiveConnections'):
        raise dbus.exceptions.DBusException('The connection was not active',
                                            name='org.freedesktop.NetworkManager.ConnectionNotActive')
    remove_active(manager, path)


def remove_active(manager, path):
    active = manager.Get(stock.MANAGER_IFACE, 'ActiveConnections')
    if path not in active:
        return
    SetActiveState(manager, path, DEACTIVATED)
    active.remove(dbus.ObjectPath(path))
    manager.SetProperty(stock.MANAGER_OBJ, stock.MANAGER_IFACE, 'ActiveConnections', active)
    manager.object_manager_emit_removed(path)
    manager.RemoveObject(path)


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='s')
def AddDialupConnection(self, name, conn_type):
    '''Saves a connection of the given type ("pppoe", "gsm", "802-3-ethernet"...); returns its path.'''
    settings = {'connection': {'id': name, 'type': conn_type, 'uuid': str(uuid.uuid4()),
                               'autoconnect': False}}
    if conn_type == 'pppoe':
        settings['pppoe'] = {'username': 'subscriber'}
    return dbusmock.get_object(stock.SETTINGS_OBJ).SettingsAddConnection(
        dbus.Dictionary(settings, signature='sa{sv}'))


@dbus.service.method(MOCK_IFACE, in_signature='su', out_signature='')
def SetActiveState(_self, path, state):
    '''Moves an active connection to a state, with both signals the daemon sends.'''
    obj = dbusmock.get_object(path)
    obj.Set(ACTIVE_IFACE, 'State', dbus.UInt32(state))
    obj.EmitSignal(ACTIVE_IFACE, 'StateChanged', 'uu', [dbus.UInt32(state), dbus.UInt32(0)])


@dbus.service.method(MOCK_IFACE, in_signature='so', out_signature='')
def AttachDevice(_self, active_path, device_path):
    '''Lists a device among an active connection's devices.'''
    obj = dbusmock.get_object(active_path)
    devices = obj.Get(ACTIVE_IFACE, 'Devices')
    devices.append(dbus.ObjectPath(device_path))
    obj.Set(ACTIVE_IFACE, 'Devices', dbus.Array(devices, signature='o'))


@dbus.service.method(MOCK_IFACE, in_signature='su', out_signature='')
def SetDeviceState(_self, device_path, state):
    dev = dbusmock.get_object(device_path)
    old = dev.Get(stock.DEVICE_IFACE, 'State')
    dev.Set(stock.DEVICE_IFACE, 'State', dbus.UInt32(state))
    dev.EmitSignal(stock.DEVICE_IFACE, 'StateChanged', 'uuu', [dbus.UInt32(state), old, dbus.UInt32(0)])


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RefuseActivation(_self, reason):
    '''From now on ActivateConnection fails with this message; an empty one lets it work again.'''
    dbusmock.get_object(stock.MANAGER_OBJ).refuse_activation = reason or None


@dbus.service.method(MOCK_IFACE, in_signature='si', out_signature='')
def RefuseDeactivation(_self, reason, go_after_ms):
    '''DeactivateConnection fails with this message; the connection still goes after go_after_ms
    milliseconds unless that is negative.'''
    dbusmock.get_object(stock.MANAGER_OBJ).refuse_deactivation = (reason, go_after_ms) if reason else None
